#pragma once

class LineFilter;
class ReceivedHistory;

// Feeds the whole received-text history, oldest read first, through a line filter.
void Replay(const ReceivedHistory& history, LineFilter& filter);
