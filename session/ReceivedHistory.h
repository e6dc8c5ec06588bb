#pragma once

#include "text/OutputBuffer.h"
#include "text/PageBlock.h"
#include "text/StyledText.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The received-text history: the text of each read, in arrival order, exactly as it was shown. A long
// read is kept as several entries cut after line ends (each about kEntryLength characters, or one line
// where a line is longer), so that the cap drops the oldest lines in small steps. Kept compactly, as an
// evening's flood must fit beside the output pane: an entry whose characters are all ISO-8859-1 costs
// one byte a character, any other entry is kept as UTF-8. Entries live in large blocks, so growing
// never copies what is already held.
//
// Like the output pane, the history holds at most a number of lines and a number of bytes (so that
// endless lines, or text that is nearly all escape sequences, are bounded too): past either, the
// oldest whole entries are dropped, and their memory is given back a block at a time. Entries are numbered from
// the start of the session, so a reader part-way through can tell what was dropped under it.
class ReceivedHistory
{
public:
    // Told of each read as it is added, to follow the game live; a listener is dropped from the history
    // when either of them goes.
    class Listener
    {
    public:
        Listener() = default;
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        // The read's entries start at the session-wide number first (some may be dropped already);
        // styled is its text read into its colours, when whoever added it gave that.
        virtual void ReadAdded(uint64_t first, const StyledText* styled) = 0;
        // The history is going: nothing more is to be read from it.
        virtual void HistoryGone() = 0;

    protected:
        ~Listener();

    private:
        friend class ReceivedHistory;
        ReceivedHistory* m_history = nullptr;
    };

    // The pane's own default, so that both hold the same stretch of the session.
    static constexpr size_t kDefaultMaxLines = OutputBuffer::kDefaultMaxLines;
    // A line longer than this counts as several, as the pane breaks it there.
    static constexpr size_t kMaxLineLength = OutputBuffer::kMaxLineLength;

    static constexpr size_t kDefaultMaxBytes = OutputBuffer::kDefaultMaxBytes;
    // A read longer than this is kept in entries of about this many characters.
    static constexpr size_t kEntryLength = 1024;

    explicit ReceivedHistory(size_t maxLines = kDefaultMaxLines, size_t maxBytes = kDefaultMaxBytes);
    ~ReceivedHistory();
    ReceivedHistory(const ReceivedHistory&) = delete;
    ReceivedHistory& operator=(const ReceivedHistory&) = delete;

    // Adds the text of one read, whatever its characters. Styled, when given, is the same text read into
    // its colours, passed on to the listeners so that none of them reads it again.
    void Add(const wxString& text, const StyledText* styled = nullptr);

    // Sets how many lines are held (at least one); entries beyond it are dropped at once.
    void SetMaxLines(size_t maxLines);
    size_t GetMaxLines() const { return m_maxLines; }
    // Sets how many bytes the entries may take, their text as kept and their bookkeeping; entries
    // beyond it are dropped at once.
    void SetMaxBytes(size_t maxBytes);
    size_t GetMaxBytes() const { return m_maxBytes; }
    // Bytes the entries held take, as counted against that.
    size_t HeldBytes() const { return m_heldBytes; }
    // Line ends held, counting each CR LF once and an overlong line as the pane counts it.
    size_t LineCount() const { return m_lines; }

    // Entries held, and the session-wide number of the first of them (how many were dropped).
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    uint64_t FirstNumber() const { return m_firstNumber; }
    // The session-wide number the next entry will have.
    uint64_t EndNumber() const { return m_firstNumber + m_entries.size(); }

    // The text of entry `index` (counted among those held).
    wxString operator[](size_t index) const;
    // The same into a buffer that a replay reuses: `out` is replaced by the entry's characters.
    void Text(size_t index, std::wstring& out) const;
    // Characters of entry `index`.
    size_t Length(size_t index) const;
    // Characters ever added, dropped ones included.
    uint64_t AddedCharacters() const { return m_addedCharacters; }
    // Line ends ever added, counted as LineCount() counts them, dropped ones included.
    uint64_t AddedLines() const { return m_addedLines; }

    // Bytes of memory held for entries and their text.
    size_t MemoryUsed() const;

    void AddListener(Listener& listener);
    void RemoveListener(Listener& listener);

private:
    struct Entry
    {
        uint32_t block;   // session-wide block number
        uint32_t offset;
        uint32_t bytes;   // with kUtf8Flag when the text is UTF-8
        uint32_t lines;   // line ends in the entry
    };
    struct Block
    {
        PageBlock memory;
        size_t size = 0;
    };
    static constexpr uint32_t kUtf8Flag = 0x80000000u;

    void AddEntry(const wxChar* in, size_t length);
    char* Reserve(size_t bytes);
    uint32_t EndStretch(size_t characters);
    uint32_t EndLine(bool cr);
    const char* Data(const Entry& entry) const { return m_blocks[entry.block - m_firstBlock].memory.data() + entry.offset; }
    void DropOldEntries();

    std::vector<Listener*> m_listeners;
    std::deque<Block> m_blocks;
    std::deque<Entry> m_entries;
    uint32_t m_firstBlock = 0;
    uint64_t m_firstNumber = 0;
    uint64_t m_addedCharacters = 0;
    uint64_t m_addedLines = 0;
    size_t m_maxLines;
    size_t m_maxBytes;
    size_t m_lines = 0;
    size_t m_heldBytes = 0;
    size_t m_lineLength = 0;   // characters since the last line end
    bool m_afterCR = false;
};
