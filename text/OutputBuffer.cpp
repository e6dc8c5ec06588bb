#include "text/OutputBuffer.h"

#include "text/CharCells.h"

#include <algorithm>
#include <cstdint>

namespace {

// A block takes new lines until it holds this many lines or bytes of text; then it is trimmed to
// size and a new one starts. Old lines are freed a block at a time.
constexpr size_t kBlockLines = 1024;
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kRoomForLine = 256;
constexpr uint32_t kWideFlag = 0x80000000u;

// Gives back a closed block's spare room when it is worth a copy (fresh memory costs more to fill
// than the room it saves).
template <typename T>
void ShrinkToFit(std::vector<T>& v)
{
    if (v.capacity() - v.size() > v.capacity() / 4) v.shrink_to_fit();
}

// Empties an array whose contents were stored, keeping its memory for the next block (warm memory
// costs no page faults), unless a long line made it large.
template <typename T>
void Recycle(std::vector<T>& v)
{
    if (v.capacity() * sizeof(T) > 4 * kBlockBytes)
        std::vector<T>().swap(v);
    else
        v.clear();
}

} // namespace

TextStyle OutputLine::StyleAt(size_t i) const
{
    // Runs are few per line; the last one starting at or before i holds it.
    size_t n = runCount;
    while (n > 1 && runs[n - 1].offset > i) --n;
    return runs[n - 1].style;
}

struct OutputBuffer::Block
{
    struct LineRecord
    {
        uint32_t position;   // of the line's start, counted from the block's start
        uint32_t text;       // offset into narrow, or (with kWideFlag) into wide
        uint32_t run;        // index of the line's first run
    };

    TextArena& arena;
    uint64_t firstLine;      // absolute number of the block's first line
    uint64_t firstPosition;  // absolute position of the block's first line
    uint32_t chars = 0;      // characters held, line ends included
    std::vector<LineRecord> lines;
    // The one-byte text: in `narrow` while the block takes lines, then moved to the arena.
    std::vector<unsigned char> narrow;
    TextArena::Span stored;
    std::vector<wchar_t> wide;
    // The runs: in `runs` while the block takes lines (or once restyled), else in the arena.
    std::vector<OutputRun> runs;
    TextArena::Span storedRuns;

    // Room for lines and runs is guessed from the block before, which saw the same kind of text.
    Block(TextArena& textArena, uint64_t line, uint64_t position, Block* before)
        : arena(textArena), firstLine(line), firstPosition(position)
    {
        size_t lineRoom = kBlockLines, runRoom = kBlockBytes / 16;
        if (before) {
            const size_t runsBefore = before->RunCount();
            bool runsFilledFirst = runsBefore + kRoomForLine / 8 >= before->runs.capacity();
            runRoom = runsFilledFirst ? before->runs.capacity() * 2 : runsBefore + runsBefore / 8;
            lineRoom = std::min(kBlockLines, before->lines.size() + before->lines.size() / 8 + 16);
        }
        lines.reserve(lineRoom);
        // The block before gives its memory for text on, which is warm: fresh memory costs a page fault
        // each 4 KB.
        if (before) {
            narrow = std::move(before->narrow);
            runs = std::move(before->runs);
        }
        narrow.reserve(kBlockBytes);
        runs.reserve(std::clamp<size_t>(runRoom, 64, kBlockBytes / 2));
    }

    // A new line starts a new block when this one has little room left for it, so that the block's
    // arrays seldom grow and seldom need trimming.
    bool Full() const
    {
        return lines.size() >= lines.capacity() || narrow.size() + wide.size() * 4 + kRoomForLine >= kBlockBytes ||
               runs.size() + kRoomForLine / 8 >= runs.capacity();
    }

    ~Block()
    {
        if (stored.data) arena.Release(stored);
        if (storedRuns.data) arena.Release(storedRuns);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    const unsigned char* Narrow() const { return stored.data ? stored.data : narrow.data(); }
    const OutputRun* Runs() const
    {
        return storedRuns.data ? reinterpret_cast<const OutputRun*>(storedRuns.data) : runs.data();
    }
    size_t RunCount() const { return storedRuns.data ? storedRuns.size / sizeof(OutputRun) : runs.size(); }

    // The block takes no more lines.
    void Close()
    {
        ShrinkToFit(lines);
        ShrinkToFit(wide);
        if (!narrow.empty()) stored = arena.Store(narrow.data(), narrow.size());
        storedRuns = arena.Store(runs.data(), runs.size() * sizeof(OutputRun));
        // Both kept for the next block, unless a long line made them large.
        Recycle(narrow);
        Recycle(runs);
    }

    // The block takes lines again (its last line was removed from the one after it).
    void Reopen()
    {
        TakeBack(storedRuns, runs);
        TakeBack(stored, narrow);
    }

    // The runs are to change in number.
    void TakeBackRuns() { TakeBack(storedRuns, runs); }

    // What the arena holds for an array goes back into it, and the arena's copy is given back.
    template <typename T>
    void TakeBack(TextArena::Span& span, std::vector<T>& into)
    {
        if (!span.data) return;
        const T* first = reinterpret_cast<const T*>(span.data);
        into.assign(first, first + span.size / sizeof(T));
        arena.Release(span);
        span = TextArena::Span();
    }

    size_t Memory() const
    {
        return sizeof(Block) + lines.capacity() * sizeof(LineRecord) + narrow.capacity() +
               wide.capacity() * sizeof(wchar_t) + runs.capacity() * sizeof(OutputRun);
    }

    // Characters of line i, without its line end (the block's last line may still be open).
    size_t Length(size_t i, bool lastLineOpen) const
    {
        uint32_t end = i + 1 < lines.size() ? lines[i + 1].position - 1 : (lastLineOpen ? chars : chars - 1);
        return end - lines[i].position;
    }
};

OutputBuffer::OutputBuffer(size_t maxLines, size_t maxBytes)
    : m_maxLines(std::max<size_t>(maxLines, 1)), m_maxBytes(maxBytes)
{
    Clear();
}

OutputBuffer::~OutputBuffer() = default;

void OutputBuffer::Clear()
{
    m_blocks.clear();
    m_firstLive = 0;
    m_firstLineNumber += m_lineCount;
    m_lineCount = 0;
    m_firstPosition = m_endPosition;
    m_heldBytes = 0;
    m_afterCR = false;
    m_blocks.push_back(std::make_unique<Block>(m_text, m_firstLineNumber, m_endPosition, nullptr));
    StartLine(TextStyle());
}

void OutputBuffer::SetMaxLines(size_t maxLines)
{
    m_maxLines = std::max<size_t>(maxLines, 1);
    DropOldLines();
}

void OutputBuffer::SetMaxBytes(size_t maxBytes)
{
    m_maxBytes = maxBytes;
    DropOldLines();
}

size_t OutputBuffer::Bytes(const OutputLine& line)
{
    return line.length * (line.wide ? sizeof(wchar_t) : 1) + line.runCount * sizeof(OutputRun) +
           sizeof(Block::LineRecord);
}

void OutputBuffer::StartLine(TextStyle style)
{
    if (Open().Full()) {
        Open().Close();
        m_blocks.push_back(std::make_unique<Block>(m_text, m_firstLineNumber + m_lineCount, m_endPosition, &Open()));
    }
    Block& block = Open();
    block.lines.push_back({block.chars, static_cast<uint32_t>(block.narrow.size()),
                           static_cast<uint32_t>(block.runs.size())});
    block.runs.push_back({0, style});
    ++m_lineCount;
    m_marks = 0;
}

void OutputBuffer::SetRunStyle(TextStyle style)
{
    Block& block = Open();
    OutputRun& last = block.runs.back();
    if (last.style == style) return;
    uint32_t length = block.chars - block.lines.back().position;
    if (last.offset != length) {
        block.runs.push_back({length, style});
        return;
    }
    // The last run is still empty: restyle it, or give it back to an equal run before it.
    size_t lineRuns = block.runs.size() - block.lines.back().run;
    if (lineRuns > 1 && block.runs[block.runs.size() - 2].style == style)
        block.runs.pop_back();
    else
        last.style = style;
}

void OutputBuffer::EndLine(TextStyle style)
{
    m_afterCR = false;
    SetRunStyle(style);
    m_heldBytes += Bytes(LineIn(Open(), Open().lines.size() - 1));
    ++Open().chars;
    ++m_endPosition;
    StartLine(style);
    DropOldLines();
}

void OutputBuffer::Append(const wxChar* text, size_t length, TextStyle style)
{
    size_t i = 0;
    if (m_afterCR && length > 0) {
        m_afterCR = false;
        if (text[0] == '\n') i = 1;
    }
    while (i < length) {
        size_t j = i;
        uint32_t bits = 0;   // of every character passed: above 0xFF when one does not fit a byte
        for (; j < length && text[j] != '\n' && text[j] != '\r'; ++j) bits |= static_cast<uint32_t>(text[j]);
        if (j > i) AppendNarrow(text + i, j - i, style, bits > 0xFF);
        if (j == length) break;
        EndLine(style);
        if (text[j] == '\r') {
            if (j + 1 == length)
                m_afterCR = true;
            else if (text[j + 1] == '\n')
                ++j;
        }
        i = j + 1;
    }
}

void OutputBuffer::AppendLinePart(const wxChar* text, size_t length, TextStyle style)
{
    m_afterCR = false;
    uint32_t bits = 0;
    for (size_t k = 0; k < length; ++k) bits |= static_cast<uint32_t>(text[k]);
    if (length > 0) AppendNarrow(text, length, style, bits > 0xFF);
}

// Appends characters that hold no line end to the open line; `anyWide` when one is above 0xFF.
void OutputBuffer::AppendNarrow(const wxChar* text, size_t length, TextStyle style, bool anyWide)
{
    while (length > 0) {
        Block& block = Open();
        size_t lineLength = block.chars - block.lines.back().position;
        if (lineLength >= kMaxLineLength) {
            EndLine(style);
            continue;
        }
        size_t n = std::min(length, kMaxLineLength - lineLength);
        SetRunStyle(style);
        bool wideLine = block.lines.back().text & kWideFlag;
        if (!wideLine && anyWide) {
            for (size_t k = 0; k < n; ++k) {
                if (static_cast<uint32_t>(text[k]) > 0xFF) {
                    MakeOpenLineWide();
                    wideLine = true;
                    break;
                }
            }
        }
        size_t kept = n;
        if (wideLine) {
            kept = AppendWithinMarkLimit(text, n, block.wide, m_marks);
        } else {
            block.narrow.insert(block.narrow.end(), text, text + n);   // each below 0x100
            m_marks = 0;
        }
        block.chars += static_cast<uint32_t>(kept);
        m_endPosition += kept;
        text += n;
        length -= n;
    }
}

void OutputBuffer::MakeOpenLineWide()
{
    Block& block = Open();
    Block::LineRecord& line = block.lines.back();
    auto first = block.narrow.begin() + line.text;
    line.text = static_cast<uint32_t>(block.wide.size()) | kWideFlag;
    block.wide.insert(block.wide.end(), first, block.narrow.end());
    block.narrow.erase(first, block.narrow.end());
}

bool OutputBuffer::RemoveLastLine()
{
    if (m_lineCount < 2) return false;
    Block* open = &Open();
    const Block::LineRecord openLine = open->lines.back();
    if (open->chars != openLine.position) return false;
    m_heldBytes -= Bytes(Line(LineCount() - 2));
    const TextStyle style = open->runs[openLine.run].style;
    open->runs.resize(openLine.run);
    open->lines.pop_back();
    --m_lineCount;
    if (open->lines.empty()) {
        m_blocks.pop_back();
        Open().Reopen();
    }

    // The ended line becomes the open, empty line.
    Block& block = Open();
    Block::LineRecord& line = block.lines.back();
    m_endPosition -= block.chars - line.position;
    block.chars = line.position;
    if (line.text & kWideFlag)
        block.wide.resize(line.text & ~kWideFlag);
    else
        block.narrow.resize(line.text);
    line.text = static_cast<uint32_t>(block.narrow.size());
    block.runs.resize(line.run);
    block.runs.push_back({0, style});
    m_marks = 0;
    return true;
}

void OutputBuffer::Restyle(size_t line, size_t from, size_t to, const std::function<TextStyle(TextStyle)>& change)
{
    if (line >= LineCount()) return;
    const Locator at = Locate(line);
    Block& block = const_cast<Block&>(*at.block);
    block.TakeBackRuns();
    const OutputLine current = LineIn(block, at.index);
    to = std::min(to, current.length);
    if (from >= to) return;

    std::vector<OutputRun> runs;
    auto add = [&runs](size_t begin, size_t end, TextStyle style) {
        if (begin >= end && !(begin == 0 && runs.empty())) return;
        if (!runs.empty() && runs.back().style == style) return;
        runs.push_back({static_cast<uint32_t>(begin), style});
    };
    for (size_t k = 0; k < current.runCount; ++k) {
        const size_t begin = current.runs[k].offset;
        // The last run also holds the line end.
        const size_t end = k + 1 < current.runCount ? current.runs[k + 1].offset : SIZE_MAX;
        const TextStyle style = current.runs[k].style;
        add(begin, std::min(end, from), style);
        add(std::max(begin, from), std::min(end, to), change(style));
        add(std::max(begin, to), end, style);
    }

    const size_t first = block.lines[at.index].run;
    const size_t old = current.runCount;
    block.runs.erase(block.runs.begin() + first, block.runs.begin() + first + old);
    block.runs.insert(block.runs.begin() + first, runs.begin(), runs.end());
    const ptrdiff_t moved = static_cast<ptrdiff_t>(runs.size()) - static_cast<ptrdiff_t>(old);
    if (line + 1 < LineCount()) m_heldBytes += moved * sizeof(OutputRun);   // an ended line's
    for (size_t i = at.index + 1; i < block.lines.size(); ++i) block.lines[i].run += moved;
}

void OutputBuffer::DropOldLines()
{
    while (m_lineCount > m_maxLines || (HeldBytes() > m_maxBytes && m_lineCount > 1)) DropFirstLine();
}

void OutputBuffer::DropFirstLine()
{
    Block& first = *m_blocks.front();
    m_heldBytes -= Bytes(LineIn(first, m_firstLive));
    m_firstPosition += first.Length(m_firstLive, false) + 1;
    ++m_firstLineNumber;
    --m_lineCount;
    if (++m_firstLive == first.lines.size()) {
        m_blocks.pop_front();
        m_firstLive = 0;
    }
}

OutputBuffer::Locator OutputBuffer::Locate(size_t line) const
{
    uint64_t number = m_firstLineNumber + line;
    const Block& last = *m_blocks.back();
    if (number >= last.firstLine) return {&last, static_cast<size_t>(number - last.firstLine)};
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), number,
                               [](uint64_t n, const std::unique_ptr<Block>& b) { return n < b->firstLine; });
    const Block* block = (*(it - 1)).get();
    return {block, static_cast<size_t>(number - block->firstLine)};
}

OutputLine OutputBuffer::LineIn(const Block& block, size_t index) const
{
    const Block::LineRecord& record = block.lines[index];
    OutputLine line;
    line.length = block.Length(index, &block == m_blocks.back().get());
    if (record.text & kWideFlag)
        line.wide = block.wide.data() + (record.text & ~kWideFlag);
    else
        line.narrow = block.Narrow() + record.text;
    line.runs = block.Runs() + record.run;
    size_t runEnd = index + 1 < block.lines.size() ? block.lines[index + 1].run : block.RunCount();
    line.runCount = runEnd - record.run;
    return line;
}

OutputLine OutputBuffer::Line(size_t line) const
{
    if (line >= LineCount()) return OutputLine();
    Locator at = Locate(line);
    return LineIn(*at.block, at.index);
}

uint64_t OutputBuffer::LineStart(size_t line) const
{
    if (line >= LineCount()) return LastPosition();
    Locator at = Locate(line);
    return at.block->firstPosition + at.block->lines[at.index].position - m_firstPosition;
}

size_t OutputBuffer::LineOfPosition(uint64_t position) const
{
    uint64_t absolute = m_firstPosition + std::min(position, LastPosition());
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), absolute,
                               [](uint64_t p, const std::unique_ptr<Block>& b) { return p < b->firstPosition; });
    const Block& block = **(it - 1);
    uint32_t inBlock = static_cast<uint32_t>(absolute - block.firstPosition);
    auto line = std::upper_bound(block.lines.begin(), block.lines.end(), inBlock,
                                 [](uint32_t p, const Block::LineRecord& r) { return p < r.position; });
    return static_cast<size_t>(block.firstLine + (line - block.lines.begin()) - 1 - m_firstLineNumber);
}

wxString OutputBuffer::GetRange(uint64_t from, uint64_t to) const
{
    to = std::min(to, LastPosition());
    wxString result;
    if (from >= to) return result;
    result.reserve(static_cast<size_t>(to - from));
    size_t lineNo = LineOfPosition(from);
    uint64_t lineStart = LineStart(lineNo);
    uint64_t at = from;
    while (at < to) {
        OutputLine line = Line(lineNo);
        size_t begin = static_cast<size_t>(at - lineStart);
        size_t end = static_cast<size_t>(std::min<uint64_t>(to - lineStart, line.length));
        for (size_t i = begin; i < end; ++i) result += line.At(i);
        at = lineStart + end;
        if (at < to) {   // the line end
            result += '\n';
            ++at;
        }
        lineStart = at;
        ++lineNo;
    }
    return result;
}

bool OutputBuffer::StyleAt(uint64_t position, TextStyle& style) const
{
    if (position >= LastPosition()) return false;
    size_t lineNo = LineOfPosition(position);
    OutputLine line = Line(lineNo);
    style = line.StyleAt(static_cast<size_t>(position - LineStart(lineNo)));
    return true;
}

size_t OutputBuffer::MemoryUsed() const
{
    size_t bytes = sizeof(*this) + m_blocks.size() * sizeof(void*) + m_text.MemoryUsed();
    for (const auto& block : m_blocks) bytes += block->Memory();
    return bytes;
}
