#pragma once

#include "text/TextArena.h"
#include "text/TextStyle.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// One line as held by the buffer: its characters (one byte each for Latin-1 lines, wide otherwise)
// and its runs of style, each starting at a character offset within the line.
struct OutputRun
{
    uint32_t offset;
    TextStyle style;
};

struct OutputLine
{
    const unsigned char* narrow = nullptr;   // set when every character is below 256
    const wchar_t* wide = nullptr;           // set otherwise
    size_t length = 0;                       // characters, without the line end
    const OutputRun* runs = nullptr;         // at least one; the first at offset 0
    size_t runCount = 0;

    wchar_t At(size_t i) const { return narrow ? narrow[i] : wide[i]; }
    // The style of character i (i == length: the style of the line end).
    TextStyle StyleAt(size_t i) const;
};

// The text of an output pane: lines of styled runs, kept compactly so that a long session fits in
// memory. Positions count characters with each line end as one, over the text still held. At most
// GetMaxLines() lines are kept, and ended lines that take at most GetMaxBytes(); the oldest go first,
// their memory freed a block at a time.
class OutputBuffer
{
public:
    // Scroll-back for a long evening of play, yet few enough lines that a flood with a 24-bit colour on
    // every character (over a kilobyte a line, here and in the history) stays within a few hundred MB.
    static constexpr size_t kDefaultMaxLines = 200000;
    // Lines are ended by force at this length (a million characters), so that one endless line can
    // neither outgrow the offsets nor make every repaint wrap it from its start.
    static constexpr size_t kMaxLineLength = size_t(1) << 20;
    // The lines' text and styles, in bytes as held: an evening of ordinary play (200,000 lines of 80
    // characters, a few colours each, take about 20 MB) never reaches it, while lines of a million
    // characters, a 24-bit colour on every character or text wider than ISO-8859-1 count for what
    // they take, so that the pane's memory stays bounded whatever the game sends.
    static constexpr size_t kDefaultMaxBytes = size_t(48) << 20;

    explicit OutputBuffer(size_t maxLines = kDefaultMaxLines, size_t maxBytes = kDefaultMaxBytes);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Appends text in a style; LF, CR LF and a lone CR end a line, also when a CR ends one call and
    // the LF starts the next. A character keeps at most kMaxMarksPerCharacter marks (CharCells.h).
    void Append(const wxChar* text, size_t length, TextStyle style);
    // Appends text that holds no CR or LF, for writers that cut text into lines themselves.
    void AppendLinePart(const wxChar* text, size_t length, TextStyle style);
    void EndLine(TextStyle style);
    void Clear();

    // Removes the last ended line, when the line after it is still empty (nothing was written after
    // its line end): false otherwise. A CR that ended it still joins an LF that comes next.
    bool RemoveLastLine();
    // Gives the characters [from, to) of a line the style that change makes of each one's style.
    void Restyle(size_t line, size_t from, size_t to, const std::function<TextStyle(TextStyle)>& change);

    void SetMaxLines(size_t maxLines);
    size_t GetMaxLines() const { return m_maxLines; }
    void SetMaxBytes(size_t maxBytes);
    size_t GetMaxBytes() const { return m_maxBytes; }
    // Bytes the ended lines take, as counted against that (the open line comes on top): their text,
    // runs and records, and the room their storage leaves unused beside them.
    size_t HeldBytes() const { return m_heldBytes + m_text.Unused(); }

    // Lines held, counting the last (possibly empty) line that has no line end yet.
    size_t LineCount() const { return static_cast<size_t>(m_lineCount); }
    // How many lines were ever dropped or cleared: the number of line 0 since the buffer was made.
    uint64_t FirstLineNumber() const { return m_firstLineNumber; }
    uint64_t LastPosition() const { return m_endPosition - m_firstPosition; }
    // Absolute position of position 0: how many characters were ever dropped or cleared.
    uint64_t FirstPosition() const { return m_firstPosition; }

    OutputLine Line(size_t line) const;
    uint64_t LineStart(size_t line) const;
    size_t LineOfPosition(uint64_t position) const;

    wxString GetRange(uint64_t from, uint64_t to) const;
    // False when the position holds no character.
    bool StyleAt(uint64_t position, TextStyle& style) const;

    // Bytes of memory the buffer holds for text, runs and lines.
    size_t MemoryUsed() const;

private:
    struct Block;
    struct Locator
    {
        const Block* block;
        size_t index;
    };

    Locator Locate(size_t line) const;
    OutputLine LineIn(const Block& block, size_t index) const;
    Block& Open() { return *m_blocks.back(); }
    void StartLine(TextStyle style);
    void AppendNarrow(const wxChar* text, size_t length, TextStyle style, bool anyWide);
    void MakeOpenLineWide();
    void SetRunStyle(TextStyle style);
    void DropOldLines();
    void DropFirstLine();
    static size_t Bytes(const OutputLine& line);

    TextArena m_text;   // before the blocks, which give their text back to it
    std::deque<std::unique_ptr<Block>> m_blocks;
    size_t m_firstLive = 0;            // lines of the first block already dropped
    uint64_t m_firstLineNumber = 0;
    uint64_t m_lineCount = 0;
    uint64_t m_firstPosition = 0;      // absolute position of the first line held
    uint64_t m_endPosition = 0;        // absolute position of the end of the text
    size_t m_maxLines;
    size_t m_maxBytes;
    size_t m_heldBytes = 0;            // of the ended lines
    bool m_afterCR = false;
    unsigned m_marks = 0;              // characters that take no cells at the end of the open line
};
