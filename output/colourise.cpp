/*
 * Writes text into an output pane as runs of one colour, or only changes the colours the pane
 * carries. Except for StyledText, which brings its own, each function starts from the colours its
 * writer or sink reports. A parser or filter moves them on, and SetColours stores the result for
 * the next call.
 */
#include "output/colourise.h"

#include "output/OutputLineSink.h"
#include "output/OutputView.h"
#include "output/OutputWriter.h"
#include "text/AnsiParser.h"

#include <wx/textctrl.h>

void Colourise(const wxString& text, OutputView* output, const AnsiPalette& palette)
{
    // Declared before the writer, so it is destroyed after it and the batch spans the writer's
    // whole life.
    OutputView::AppendBatch batch(*output);
    OutputWriter writer(*output);
    AnsiParser parser(writer.Colours(), palette);
    const wxChar* begin = text.wx_str();
    parser.Parse(begin, begin + text.length(),
                 [&writer](const wxChar* run, std::size_t length, const TextColours& colours) {
                     writer.Write(run, length, colours);
                 });
    // A sequence after the last visible text still counts for the next call.
    writer.SetColours(parser.Colours());
}

void Colourise(const StyledText& text, OutputView* output)
{
    OutputView::AppendBatch batch(*output);
    OutputWriter writer(*output);
    text.ForEachRun([&writer](const wxChar* run, std::size_t length, const TextColours& colours) {
        writer.Write(run, length, colours);
    });
    // Set apart from the runs, since the colours at the end may differ from those of the last run.
    writer.SetColours(text.EndColours());
}

void Colourise(const wxString& text, OutputView* output, wxTextCtrl* filterField)
{
    OutputLineSink sink(*output);
    LineFilter filter(filterField->GetValue(), sink, sink.Colours());
    filter.Feed(text);
    // Has to come before the colours are read, as it ends a last line that has no line break.
    filter.Finish();
    sink.SetColours(filter.Colours());
}

void PaletteChanged(OutputView* output, const AnsiPalette& palette)
{
    OutputWriter writer(*output);
    AnsiParser parser(writer.Colours(), palette);
    parser.PaletteChanged();
    writer.SetColours(parser.Colours());
}

void parseAndSetColours(const wxString& parameters, OutputView* output)
{
    OutputWriter writer(*output);
    AnsiParser parser(writer.Colours());
    const wxChar* begin = parameters.wx_str();
    parser.ApplySgr(begin, begin + parameters.length());
    writer.SetColours(parser.Colours());
}
