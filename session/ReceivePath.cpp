/*
 * Takes a read through inflating (once compression has started), telnet decoding and text
 * decoding. Read() loops over the first two: text bytes gather in m_bytes, while HandleCommands
 * answers the commands and notes prompt ends and messages as offsets into those bytes. After the
 * loop, DecodeText makes characters of the bytes and turns the offsets into places in the text.
 * Decoder, negotiation, inflater and held escape start carry over between reads until Reset().
 */
#include "session/ReceivePath.h"

#include "text/AnsiParser.h"

#include <algorithm>

#include <algorithm>

// Read() fills the same object again and again, so a field added to the struct must be emptied
// here too.
void ReceivedRead::Clear()
{
    text.clear();
    answers.clear();
    reports.clear();
    gameData.clear();
    gameDataAfter.clear();
    notes.clear();
    promptEnds.clear();
    failure.clear();
    streamBytes = 0;
}

size_t ReceivePath::Read(const unsigned char* bytes, size_t count, ReceivedRead& read)
{
    read.Clear();
    m_bytes.clear();
    const char* data = reinterpret_cast<const char*>(bytes);
    size_t taken = 0;
    // Also turns with no input left, as the inflater may still hold output from bytes taken
    // earlier.
    while (taken < count || MoreInflated()) {
        size_t used;
        if (m_inflater.Active()) {
            // Plain bytes count too: 3000 of them before compression starts leave 5192 for
            // inflated ones, and 10000 leave none, so the rest waits for the next read. This check
            // also keeps the subtraction below from wrapping.
            if (read.streamBytes >= kMaxInflatedRead) break;
            m_inflated.clear();
            const Inflater::Result result =
                m_inflater.Inflate(data + taken, count - taken, m_inflated, used, kMaxInflatedRead - read.streamBytes);
            read.streamBytes += m_inflated.size();
            // DecodeTelnet may stop before the end, so it is called until all inflated bytes are
            // through.
            for (size_t done = 0; done < m_inflated.size();) {
                done += DecodeTelnet(m_inflated.data() + done, m_inflated.size() - done, read);
            }
            if (result == Inflater::Result::Failed) {
                read.failure = wxString::Format("The compressed stream from the server is corrupt (%s).",
                                                m_inflater.Error());
                // The rest of the input is dropped, as nothing after the corrupt place can be
                // read; what was inflated before it is still decoded below.
                taken = count;
                break;
            }
            if (result == Inflater::Result::More && used == 0 && m_inflated.empty()) {
                if (taken == count) break;   // zlib gives nothing more until more bytes come
                // zlib neither took a byte nor gave one: reading on would never end.
                read.failure = "The compressed stream from the server cannot be read on.";
                taken = count;
                break;
            }
        } else {
            used = DecodeTelnet(data + taken, count - taken, read);
            read.streamBytes += used;
            // The server's compressed stream starts right after its IAC SB 86 IAC SE, once agreed.
            const bool compressionStarts = !m_commands.empty() && m_commands.back().code == telnet::kSB &&
                                           m_commands.back().option == telnet::kMCCP2;
            // The decoder stops at that command, so it is the last one, and the next turn inflates
            // from the byte right after it.
            if (compressionStarts && m_negotiation.Compresses()) m_inflater.Start();
        }
        taken += used;
    }

    DecodeText(read);
    return taken;
}

void ReceivePath::DecodeText(ReceivedRead& read)
{
    // What the last read held back comes first, so places count it too: with 2 characters held, a
    // prompt end after 5 ASCII bytes lands at 7.
    read.text = m_held;
    size_t decoded = 0;
    ReceivedRead::ForEachPlace(read, [this, &read, &decoded](size_t& at, GameDataMessage*) {
        m_utf8.Decode(m_bytes.data() + decoded, at - decoded, read.text);   // at: a place in m_bytes until here
        decoded = at;
        at = read.text.length();
    });
    m_utf8.Decode(m_bytes.data() + decoded, m_bytes.size() - decoded, read.text);
    // Done before the pointer below is taken, as it shortens the text.
    HoldIncompleteEscape(read.text);
    // A place never cuts an escape sequence (a server that sends a prompt end or a message in the middle
    // of one): it moves to the sequence's start, so that both halves still make one sequence.
    const wxChar* text = read.text.wc_str();
    ReceivedRead::ForEachPlace(read, [&read, text](size_t& at, GameDataMessage*) {
        // Holding back may have cut the text short of a place, which then moves to the new end.
        at = std::min(at, read.text.length());
        // For instance, a place at 4 in "x ESC[31m" (without the space), just after the 3, has 3
        // unfinished characters before it and moves to 1.
        at -= AnsiParser::UnfinishedEscape(text, text + at).length;
    });
}

void ReceivePath::HoldIncompleteEscape(wxString& text)
{
    const wxChar* begin = text.wc_str();
    const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(begin, begin + text.length());
    // Copied before the text is cut, as carry may point into it. What is carried and what is cut
    // have lengths of their own.
    m_held.assign(open.carry, open.carryLength);
    text.Truncate(text.length() - open.length);
}

size_t ReceivePath::DecodeTelnet(const char* data, size_t size, ReceivedRead& read)
{
    // Only the commands start afresh: m_bytes grows over the whole read, so that each command's
    // textAt counts from the read's start.
    m_commands.clear();
    const size_t used = m_decoder.Feed(data, size, m_bytes, m_commands);
    HandleCommands(read);
    return used;
}

void ReceivePath::HandleCommands(ReceivedRead& read)
{
    for (const TelnetCommand& command : m_commands) {
        if (const char* message = TelnetRequestMessage(command)) read.reports.emplace_back(message);
        if (command.code == telnet::kGA || command.code == telnet::kEOR) read.promptEnds.push_back(command.textAt);
        // Taken before Handle, which may change it: Started must run only when an option goes from
        // off to on, and after the answer that agrees to it.
        const bool wasOn = m_negotiation.ServerWill(command.option);
        m_negotiation.Handle(command, read.answers);
        const bool on = m_negotiation.ServerWill(command.option);
        if (on && !wasOn) m_gameData.Started(command.option, read.answers);
        // A subnegotiation of an option that is not on is passed over.
        if (on && command.code == telnet::kSB) {
            m_notes.clear();
            m_gameData.Receive(command, command.textAt, read.gameData, m_notes);
            // Gives just the messages Receive added the count of prompt ends so far: after two
            // prompt ends, a new message gets 2, and ForEachPlace visits both before it.
            read.gameDataAfter.resize(read.gameData.size(), read.promptEnds.size());
            for (const std::string& note : m_notes) read.notes.push_back(wxString::FromUTF8(note));
        }
    }
}

int ReceivePath::GameDataOption(GameDataProtocol protocol)
{
    switch (protocol) {
    case GameDataProtocol::Gmcp: return telnet::kGMCP;
    case GameDataProtocol::Msdp: return telnet::kMSDP;
    case GameDataProtocol::Mssp: return telnet::kMSSP;
    }
    // Reached only by a value outside the enumerators.
    return telnet::kGMCP;
}

bool ReceivePath::GameDataOn(GameDataProtocol protocol) const
{
    return m_negotiation.ServerWill(GameDataOption(protocol));
}

void ReceivePath::SetGameDataInterests(GameDataInterests interests, std::string& out)
{
    m_gameData.SetInterests(std::move(interests), GameDataOn(GameDataProtocol::Gmcp),
                            GameDataOn(GameDataProtocol::Msdp), out);
}

// Must come before Reset(), which drops these bytes. An escape start in m_held is not given, as it
// makes no character to show.
wxString ReceivePath::Finish()
{
    wxString rest;
    m_utf8.Flush(rest);
    return rest;
}

void ReceivePath::SetWindowSize(unsigned columns, unsigned rows, std::string& out)
{
    m_negotiation.SetWindowSize(columns, rows, out);
}

void ReceivePath::Reset()
{
    m_decoder.Reset();
    m_negotiation.Reset();
    m_gameData.Reset();
    // Otherwise the next connection's plain greeting would be read as compressed data.
    m_inflater.Stop();
    m_utf8.Reset();
    m_held.clear();
}
