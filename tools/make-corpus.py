#!/usr/bin/env python3
"""Writes a deterministic stream of MUD server output for benchmarks and fuzzing.

    make-corpus.py SIZE OUT [--start N] [--truecolour | --utf8] [--gmcp]

SIZE is a byte count with an optional K, M or G (powers of ten): 20M is 20,000,000 bytes, and the file
has exactly that size. The same SIZE and start always give the same bytes, on any Python 3.

The stream is what a busy game sends: room descriptions, combat, chat and channel lines, prompts ended
by IAC GA, lines ended by CR LF. Colour changes every 10 to 25 visible characters (16 colours with bold
mostly, now and then 256 colours or 24-bit); a few characters are ISO-8859-1 bytes, a few are UTF-8
(box drawing, arrows, CJK names, emoji); now and then a telnet option triple (WILL/WONT ECHO, WILL
SGA, DO NAWS) stands between lines, none that makes a client ask the player anything.

With --truecolour every visible character has a 24-bit colour of its own: the worst case for the
memory a pane needs for its runs of style.

With --utf8 the game writes in a language of many accents, draws frames and speaks of places in CJK:
about a third of the visible characters take two or three bytes, no ISO-8859-1 is left.

With --gmcp the game also speaks GMCP (to a client that agreed to it): after every 20th line a message,
mostly Char.Vitals with the numbers of the next prompt, every fourth a Room.Info, now and then a
Comm.Channel.Text.
"""

import argparse
import sys

IAC, WILL, WONT, DO, GA, SB, SE = 255, 251, 252, 253, 249, 250, 240
GMCP = 201
ECHO, SGA, NAWS = 1, 3, 31
OPTION_TRIPLES = [bytes([IAC, WILL, ECHO]), bytes([IAC, WONT, ECHO]), bytes([IAC, WILL, SGA]),
                  bytes([IAC, DO, NAWS])]


class Random:
    """A 64-bit xorshift*: the same numbers from the same start on every platform and version."""

    def __init__(self, start):
        self.state = (start * 0x9E3779B97F4A7C15 + 1) & 0xFFFFFFFFFFFFFFFF

    def next(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 27
        self.state = x
        return (x * 0x2545F4914F6CDD1D) >> 32 & 0xFFFFFFFF

    def below(self, n):
        return self.next() % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(1000) < percent * 10


ROOMS = ["The Prancing Pony", "A narrow alley", "Market square", "The old mill", "Dusty library",
         "Guard tower", "Forest clearing", "Beneath the bridge", "Temple of the Moon", "Harbour wall"]
ROOM_TEXT = ["The floor is worn smooth by countless feet, and a faint smell of ale hangs in the air.",
             "Torches gutter in iron brackets along the walls, throwing long shadows across the stones.",
             "A cold wind blows in from the north, carrying the cries of gulls and the tang of salt.",
             "Shelves of crumbling books lean against each other like tired old men.",
             "Moss covers the ancient flagstones; somewhere water drips slowly into a hidden pool.",
             "Merchants shout their prices over the din of carts, dogs and haggling customers.",
             "The innkeeper polishes a mug and eyes you with mild suspicion.",
             "Ivy climbs the crumbling wall, and a rusted gate hangs open on a single hinge."]
EXITS = ["north", "south", "east", "west", "up", "down", "northeast", "southwest"]
MONSTERS = ["orc", "troll", "goblin", "kobold", "giant rat", "skeleton", "wolf", "bandit", "wraith"]
WEAPONS = ["sword", "axe", "mace", "dagger", "spear", "claws", "fists", "staff"]
VERBS = ["hits", "slashes", "pierces", "crushes", "misses", "grazes", "mauls", "devastates"]
NAMES = ["Aldric", "Brienne", "Corvin", "Dagny", "Elowen", "Fenwick", "Gisela", "Hakon"]
CHANNELS = ["gossip", "newbie", "ooc", "auction", "clan"]
SAYINGS = ["anyone up for a run to the caves?", "lol", "where do I buy rope?", "brb, dinner",
           "that troll hits hard", "selling a +2 dagger, cheap", "grats on the level!", "afk 5"]
# ISO-8859-1 words as the bytes an old game sends: each accented byte is followed by a plain one, so
# that no pair of them reads as UTF-8.
LATIN1 = [b"caf\xe9 ", b"na\xefve ", b"Se\xf1or ", b"\xa1Hola! ", b"Z\xfcrich ", b"gar\xe7on ", b"\xbfQu\xe9? ",
          b"M\xfcnchen ", b"r\xe9sum\xe9 "]
UTF8 = ["caf\u00e9 ", "\u2192 ", "\u2500\u2500\u2500 ", "\u2502 ", "\u65e5\u672c ", "\U0001F409 ", "\u00bfQu\u00e9? ",
        "\u201cquoted\u201d ", "\u2694 "]
BASIC_COLOURS = [b"\x1b[0m", b"\x1b[31m", b"\x1b[32m", b"\x1b[33m", b"\x1b[34m", b"\x1b[35m", b"\x1b[36m",
                 b"\x1b[37m", b"\x1b[1;31m", b"\x1b[1;32m", b"\x1b[1;33m", b"\x1b[1;34m", b"\x1b[1;36m",
                 b"\x1b[1;37m", b"\x1b[1m\x1b[35m", b"\x1b[0;37;44m"]


# What --utf8 makes of plain letters.
ACCENTED = str.maketrans({"a": "\u00e4", "e": "\u00e9", "o": "\u00f6", "u": "\u00fc", "i": "\u00ee",
                          "n": "\u00f1", "c": "\u00e7", "-": "\u2500", "|": "\u2502", "s": "\u0161"})


class Writer:
    def __init__(self, rng, truecolour, utf8=False, gmcp=False):
        self.rng = rng
        self.truecolour = truecolour
        self.utf8 = utf8
        self.gmcp = gmcp
        self.gmcp_sent = 0
        self.lines = 0
        self.out = bytearray()
        self.until_colour = rng.between(10, 25)

    def colour(self):
        rng = self.rng
        roll = rng.below(100)
        if roll < 6:
            return b"\x1b[38;5;%dm" % rng.below(256)
        if roll < 8:
            return b"\x1b[38;2;%d;%d;%dm" % (rng.below(256), rng.below(256), rng.below(256))
        return rng.pick(BASIC_COLOURS)

    def text(self, words):
        """Visible text: a colour change every 10 to 25 characters, or before every one."""
        data = words.encode("utf-8") if isinstance(words, str) else words
        if self.utf8:
            data = data.decode("utf-8").translate(ACCENTED).encode("utf-8")
        if self.truecolour:
            rng = self.rng
            for ch in data.decode("utf-8", "surrogateescape"):
                self.out += b"\x1b[38;2;%d;%d;%dm" % (rng.below(256), rng.below(256), rng.below(256))
                self.out += ch.encode("utf-8", "surrogateescape")
            return
        while data:
            take = min(self.until_colour, len(data))
            # Never cut a UTF-8 character in two.
            while take < len(data) and 0x80 <= data[take] < 0xC0:
                take += 1
            self.out += data[:take]
            data = data[take:]
            self.until_colour -= take
            if self.until_colour <= 0:
                self.out += self.colour()
                self.until_colour = self.rng.between(10, 25)

    def raw(self, data):
        self.out += data

    def end_line(self):
        self.out += b"\r\n"
        self.lines += 1
        if self.gmcp and self.lines % 20 == 0:
            self.gmcp_message()

    def gmcp_message(self):
        rng = self.rng
        self.gmcp_sent += 1
        if self.gmcp_sent % 4 == 0:
            exits = sorted({rng.pick(EXITS) for _ in range(rng.between(1, 4))})
            message = 'Room.Info {"num":%d,"name":"%s","area":"the town","exits":{%s}}' % (
                rng.below(30000), rng.pick(ROOMS), ",".join('"%s":%d' % (e, rng.below(30000)) for e in exits))
        elif self.gmcp_sent % 7 == 0:
            message = 'Comm.Channel.Text {"channel":"%s","talker":"%s","text":"%s"}' % (
                rng.pick(CHANNELS), rng.pick(NAMES), rng.pick(SAYINGS).replace('"', "'"))
        else:
            message = 'Char.Vitals {"hp":"%d","maxhp":"500","mp":"%d","maxmp":"300","mv":"%d","maxmv":"200"}' % (
                rng.between(1, 500), rng.between(0, 300), rng.between(0, 200))
        self.out += bytes([IAC, SB, GMCP]) + message.encode() + bytes([IAC, SE])


def flavour(rng, utf8=False):
    """Now and then a word of ISO-8859-1 or of UTF-8; with --utf8 often a word of UTF-8 and never Latin-1."""
    roll = rng.below(100)
    if utf8:
        return rng.pick(UTF8).encode("utf-8") if roll < 40 else b""
    if roll < 3:
        return rng.pick(LATIN1)
    if roll < 6:
        return rng.pick(UTF8).encode("utf-8")
    return b""


def room(w, rng):
    w.text(rng.pick(ROOMS))
    w.end_line()
    for _ in range(rng.between(2, 4)):
        w.text(b"  " + flavour(rng, w.utf8) + rng.pick(ROOM_TEXT).encode())
        w.end_line()
    exits = sorted({rng.pick(EXITS) for _ in range(rng.between(1, 4))})
    w.text("[Exits: %s]" % " ".join(exits))
    w.end_line()


def combat(w, rng):
    for _ in range(rng.between(3, 8)):
        monster = rng.pick(MONSTERS)
        if rng.chance(50):
            line = "Your %s %s the %s! [%d]" % (rng.pick(WEAPONS), rng.pick(VERBS), monster, rng.between(1, 60))
        else:
            line = "The %s %s you with its %s! [%d]" % (monster, rng.pick(VERBS), rng.pick(WEAPONS),
                                                        rng.between(1, 40))
        w.text(flavour(rng, w.utf8) + line.encode())
        w.end_line()


def chat(w, rng):
    name = rng.pick(NAMES)
    if rng.chance(50):
        line = b"[" + rng.pick(CHANNELS).encode() + b"] " + name.encode() + b": " + flavour(rng, w.utf8) \
            + rng.pick(SAYINGS).encode()
    else:
        line = name.encode() + b" says, '" + flavour(rng, w.utf8) + rng.pick(SAYINGS).encode() + b"'"
    w.text(line)
    w.end_line()


def prompt(w, rng):
    w.text("<%dhp %dm %dmv> " % (rng.between(1, 500), rng.between(0, 300), rng.between(0, 200)))
    w.raw(bytes([IAC, GA]))
    if rng.chance(70):
        w.end_line()


def generate(size, start, truecolour, utf8=False, gmcp=False):
    rng = Random(start)
    w = Writer(rng, truecolour, utf8, gmcp)
    scenes = [room, combat, combat, chat, chat, chat]
    while len(w.out) < size:
        rng.pick(scenes)(w, rng)
        if rng.chance(40):
            prompt(w, rng)
        if rng.chance(1):
            w.raw(rng.pick(OPTION_TRIPLES))
    out = bytes(w.out[:size])
    # Never end a piece inside a subnegotiation: the next piece's text would be taken for its data.
    started = out.rfind(bytes([IAC, SB]))
    if started > out.rfind(bytes([IAC, SE])):
        out = out[:started] + b" " * (len(out) - started)
    if utf8:
        # Never end a piece inside a character.
        cut = len(out)
        while cut > 0 and 0x80 <= out[cut - 1] < 0xC0:
            cut -= 1
        if cut > 0 and out[cut - 1] >= 0xC0:
            out = out[:cut - 1] + b" " * (len(out) - cut + 1)
    return out


def parse_size(text):
    scale = {"K": 10**3, "M": 10**6, "G": 10**9}
    text = text.strip().upper()
    factor = scale.get(text[-1:], 1)
    number = text[:-1] if text[-1:] in scale else text
    if not number.isdigit():
        raise argparse.ArgumentTypeError("not a size: %r (e.g. 2M, 500K, 1048576)" % text)
    return int(number) * factor


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("size", type=parse_size)
    parser.add_argument("out")
    parser.add_argument("--start", type=int, default=1)
    parser.add_argument("--truecolour", action="store_true")
    parser.add_argument("--utf8", action="store_true")
    parser.add_argument("--gmcp", action="store_true")
    args = parser.parse_args()
    out = sys.stdout.buffer if args.out == "-" else open(args.out, "wb")
    # Large sizes are written in pieces, each from its own start, so memory stays small.
    piece = 20 * 10**6
    written = 0
    index = 0
    while written < args.size:
        data = generate(min(piece, args.size - written), args.start * 1000003 + index, args.truecolour,
                        args.utf8, args.gmcp)
        out.write(data)
        written += len(data)
        index += 1
    out.flush()


if __name__ == "__main__":
    main()
