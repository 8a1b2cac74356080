// music.cpp -- generates the music modules: reads each tune (sound/tunes/NN.tune:
// chord progressions, melodies, drum grooves and an arrangement of sections),
// turns it into XM patterns and builds its instruments with the synthesiser.
#include "formats/output.h"
#include "formats/xm.h"
#include "sections.h"
#include "sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int kRowsPerBeat = 4; // a row is a sixteenth note
constexpr int kBeatsPerBar = 4;
constexpr int kRowsPerBar = kRowsPerBeat * kBeatsPerBar;
constexpr int kMidiToXm = 11; // MIDI 60 (middle C) is XM note 49 (C-4)
constexpr double kMinSeconds = 60.0, kMaxSeconds = 120.0;
constexpr int kDefaultPadBase = 55;  // G3: pad voicings sit in G3..F#4
constexpr int kDefaultArpBase = 60;  // C4
constexpr int kDefaultBassBase = 36; // C2: bass roots sit in C2..B2
constexpr int kXmSetVolume = 0x10;   // volume column: 0x10 + volume
constexpr int kFadeoutAfterRelease = 1024;

// Channels, fixed for every tune.
enum Channel {
    // The order matters. Lines, pads and drums find their channels by adding an index to CH_LINE1,
    // CH_PAD1 and CH_DRUM1, and arrange_section treats everything from CH_LINE1 to CH_BASS as
    // pitched, so the drums must stay last.
    CH_LINE1,
    CH_LINE2,
    CH_ECHO,
    CH_PAD1,
    CH_PAD2,
    CH_PAD3,
    CH_ARP,
    CH_BASS,
    CH_DRUM1,
    CH_DRUM2,
    CH_DRUM3,
    CH_DRUM4,
    CH_COUNT
};
// Each limit must equal the number of channels set aside for that part in the enum above, or a
// part would spill into its neighbour's channel.
constexpr int kMaxLines = 2, kPadVoices = 3, kMaxDrums = 4;

const int kTracks[] = {99, 1, 2, 3, 4, 5, 6};

// read_voice fills this from the tune file, except instrument and sustained, which build_module
// sets before any section is arranged. A base of 0 stands for the default of whichever part plays
// the voice.
struct Voice {
    int line = 0;
    std::string kind;
    int volume = 40;
    int panning = 128;
    int base = 0;
    bool drum = false;
    int drum_channel = 0;
    int instrument = 0; // 1-based index in the module
    bool sustained = false;
};

// intervals are semitones above the root, and bass differs from root only in a slash chord: "G/B"
// has root 7 and bass 11.
struct Chord {
    int root = 0; // pitch class 0..11
    int bass = 0;
    std::vector<int> intervals;
};

// Rows count from the start of the progression. Spans follow each other without gaps, since a '.'
// lengthens the span before it instead of adding one.
struct ChordSpan {
    int row = 0;
    int rows = 0;
    Chord chord;
};

// Rows count from the start of the phrase until add_lines shifts them to the section. The parser
// leaves volume at 0, because loudness belongs to the voice that plays the phrase.
struct Note {
    int row = 0;
    int rows = 0;
    int midi = 0; // 0: rest
    int volume = 0;
};

struct Phrase {
    int bars = 0;
    std::vector<Note> notes;
};

struct Progression {
    int bars = 0;
    std::vector<ChordSpan> spans;
};

struct Groove {
    std::vector<std::pair<std::string, std::string>> lanes; // drum voice, 16-step grid
};

// Inside this namespace the name hides the Section of sections.h. An empty voice or groove name
// means the section goes without that part. The other names are looked up only when the section is
// arranged, so a tune may declare them further down.
struct Section {
    int line_no = 0;
    std::string chords;
    std::vector<std::pair<std::string, std::string>> lines; // voice, phrase
    std::string echo_voice;
    int echo_delay = 0;
    std::string pad_voice;
    std::string arp_voice, arp_style;
    std::string bass_voice, bass_style;
    std::string groove, fill;
};

// The maps serve lookups by name but sort their keys, so voice_order and section_order keep the
// order of declaration, from which instrument and pattern numbers follow.
struct Tune {
    std::string file;
    std::string name;
    int bpm = 125;
    int speed = 6;
    std::map<std::string, Voice> voices;
    std::vector<std::string> voice_order;
    std::map<std::string, Progression> progressions;
    std::map<std::string, Phrase> phrases;
    std::map<std::string, Groove> grooves;
    std::map<std::string, Section> sections;
    std::vector<std::string> section_order; // as declared: pattern numbers
    std::vector<std::string> order;
    int order_line = 0;
};

// --- reading ----------------------------------------------------------------
class TuneError {
  public:
    // Line in the tune file, or 0 when the fault concerns the tune as a whole, such as its length.
    int line;
    std::string message;
};

// Being noreturn, it may end functions that return a value, such as to_int, without a return after
// it.
[[noreturn]] void fail(int line, const std::string &message) { throw TuneError{line, message}; }

std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

int to_int(const std::string &s, int line) {
    try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        // stoi stops at the first character that is no digit and would read "12x" as 12, so the
        // whole word must have been used. Words that are no number or too large make it throw, and
        // end in the same message.
        if (used == s.size())
            return v;
    } catch (...) {
    }
    fail(line, "not a number: " + s);
}

int pitch_class(char letter, int line) {
    static const int kNatural[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    const char l = char(std::tolower(static_cast<unsigned char>(letter)));
    if (l < 'a' || l > 'g')
        fail(line, std::string("not a note letter: ") + letter);
    return kNatural[l - 'a'];
}

// "Dmaj7", "F#m", "Bb7sus4", "G/B"
Chord parse_chord(const std::string &symbol, int line) {
    struct Quality {
        const char *name;
        std::vector<int> intervals;
    };
    // The quality must match a name exactly, so the order of entries is free; the empty name is
    // the major triad. Other code leans on the layout: bass_note takes intervals[1] as the third,
    // and pad_tones drops the 7 as the fifth. The ninth is written 14, an octave plus 2.
    static const Quality kQualities[] = {
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},      {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},       {"7sus4", {0, 5, 7, 10}},
        {"dim", {0, 3, 6}},    {"add9", {0, 4, 7, 14}},  {"madd9", {0, 3, 7, 14}},  {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},  {"9", {0, 4, 7, 10, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}},
        {"aug", {0, 4, 8}},
    };
    Chord c;
    size_t i = 0;
    // Reads an optional sharp or flat at i and steps past it. Adding 11 lowers by one without
    // going negative: Cb is (0 + 11) % 12 = 11.
    auto accidental = [&](int pc) {
        if (i < symbol.size() && symbol[i] == '#')
            return ++i, (pc + 1) % 12;
        if (i < symbol.size() && symbol[i] == 'b')
            return ++i, (pc + 11) % 12;
        return pc;
    };
    if (symbol.empty() || symbol[0] < 'A' || symbol[0] > 'G')
        fail(line, "not a chord: " + symbol);
    // i moves past the letter before accidental looks at symbol[i]. In "Bb7sus4" the B gives 11,
    // the b lowers it to 10, and "7sus4" is left as the quality.
    c.root = accidental(pitch_class(symbol[i++], line));
    const size_t slash = symbol.find('/', i);
    // The quality ends at the slash or at the end of the symbol; for "G/B" it is empty, a major
    // triad.
    const std::string quality = symbol.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    bool known = false;
    for (const Quality &q : kQualities)
        if (quality == q.name) {
            c.intervals = q.intervals;
            known = true;
        }
    if (!known)
        fail(line, "unknown chord quality in " + symbol);
    c.bass = c.root;
    if (slash != std::string::npos) {
        i = slash + 1;
        if (i >= symbol.size())
            fail(line, "missing bass note in " + symbol);
        c.bass = accidental(pitch_class(symbol[i++], line));
    }
    return c;
}

// Bars separated by '|'; a bar's chords share it equally; '.' holds the last chord.
Progression parse_progression(const std::string &text, int line) {
    Progression p;
    std::vector<std::string> bars;
    std::string bar;
    // The added '|' closes the last bar. Pieces without words are dropped, so a leading, trailing
    // or doubled '|' makes no empty bar.
    for (char ch : text + "|") {
        if (ch == '|') {
            if (!words(bar).empty())
                bars.push_back(bar);
            bar.clear();
        } else {
            bar += ch;
        }
    }
    for (const std::string &b : bars) {
        const std::vector<std::string> symbols = words(b);
        // The 16 rows must split evenly, so a bar holds 1, 2, 4, 8 or 16 symbols; three are
        // refused.
        if (kRowsPerBar % int(symbols.size()) != 0)
            fail(line, "a bar cannot be split into " + std::to_string(symbols.size()) + " chords: " + b);
        const int each = kRowsPerBar / int(symbols.size());
        for (size_t k = 0; k < symbols.size(); ++k) {
            // The second of two chords in the third bar starts at 2 * 16 + 1 * 8 = 40.
            const int row = p.bars * kRowsPerBar + int(k) * each;
            if (symbols[k] == ".") {
                if (p.spans.empty())
                    fail(line, "'.' with no chord before it");
                // The last span grows even across a bar line: "C | ." is one span of 32 rows,
                // which the pad and the root1 bass play as a single long note.
                p.spans.back().rows += each;
            } else {
                p.spans.push_back({row, each, parse_chord(symbols[k], line)});
            }
        }
        ++p.bars;
    }
    if (p.bars == 0)
        fail(line, "empty chord progression");
    return p;
}

// Tokens: a note with octave ("e5", "f#4", "bb3"), "r" a rest, "_" holds the
// note before; ":N" gives the length in sixteenths and stays until changed.
Phrase parse_phrase(const std::string &text, int line) {
    Phrase p;
    // Kept outside the loop, so a length carries on to later tokens and bars; until the first ":N"
    // a note lasts one beat.
    int length = kRowsPerBeat;
    int row = 0, bar_start = 0;
    // Checking at each '|' reports a miscounted bar where it stands, instead of shifting the rest
    // of the melody.
    auto close_bar = [&]() {
        if (row - bar_start != kRowsPerBar)
            fail(line, "bar " + std::to_string(p.bars + 1) + " holds " + std::to_string(row - bar_start) +
                           " sixteenths, not " + std::to_string(kRowsPerBar));
        ++p.bars;
        bar_start = row;
    };
    for (const std::string &token : words(text)) {
        if (token == "|") {
            close_bar();
            continue;
        }
        std::string head = token;
        const size_t colon = token.find(':');
        if (colon != std::string::npos) {
            head = token.substr(0, colon);
            length = to_int(token.substr(colon + 1), line);
            if (length < 1 || length > kRowsPerBar * 4)
                fail(line, "bad length in " + token);
        }
        if (head == "_") {
            if (p.notes.empty())
                fail(line, "'_' with nothing to hold");
            // The row still advances below, so held time counts towards the current bar. A note
            // can thus cross a bar line by being held with "_" after the '|'. After a rest, "_"
            // lengthens the rest.
            p.notes.back().rows += length;
        } else if (head == "r") {
            p.notes.push_back({row, length, 0, 0});
        } else {
            size_t i = 0;
            int pc = pitch_class(head[i++], line);
            if (i < head.size() && head[i] == '#')
                pc = (pc + 1) % 12, ++i;
            else if (i < head.size() && head[i] == 'b')
                pc = (pc + 11) % 12, ++i;
            // B#/Cb and friends cross the octave line: keep the letter's octave.
            const int octave = to_int(head.substr(i), line);
            // MIDI counts octaves from -1, hence the + 1: "e5" is 12 * 6 + 4 = 76 and "bb3" is 12
            // * 4 + 10 = 58.
            p.notes.push_back({row, length, 12 * (octave + 1) + pc, 0});
        }
        row += length;
    }
    // The final '|' may be left out. If it was written, row equals bar_start and the bar is not
    // closed twice.
    if (row != bar_start)
        close_bar();
    if (p.bars == 0)
        fail(line, "empty melody");
    return p;
}

// One unindented line, split into words, with the indented lines below it. Body lines keep their
// own numbers so that messages can point at them.
struct Block {
    int line = 0;
    std::vector<std::string> head;
    std::vector<std::pair<int, std::string>> body; // indented lines
};

std::string joined_body(const Block &b) {
    std::string s;
    // Words 0 and 1 are the keyword and the name; anything after them counts as body text, so a
    // short melody fits on one line.
    for (size_t k = 2; k < b.head.size(); ++k)
        s += b.head[k] + " ";
    for (const auto &l : b.body)
        s += l.second + " ";
    return s;
}

void read_section(Tune &t, const Block &b) {
    Section s;
    s.line_no = b.line;
    for (const auto &[line, text] : b.body) {
        const std::vector<std::string> w = words(text);
        // w is never empty, as read_tune drops blank lines before it builds the blocks.
        const std::string &key = w[0];
        // n includes the keyword itself, so need(2) asks for one word after it.
        auto need = [&](size_t n) {
            if (w.size() != n)
                fail(line, "'" + key + "' takes " + std::to_string(n - 1) + " word(s)");
        };
        if (key == "chords") {
            need(2);
            s.chords = w[1];
        } else if (key == "line") {
            need(3);
            if (s.lines.size() >= size_t(kMaxLines))
                fail(line, "at most two lines in a section");
            s.lines.push_back({w[1], w[2]});
        } else if (key == "echo") {
            need(3);
            s.echo_voice = w[1];
            s.echo_delay = to_int(w[2], line);
        } else if (key == "pad") {
            need(2);
            s.pad_voice = w[1];
        } else if (key == "arp") {
            need(3);
            s.arp_voice = w[1];
            s.arp_style = w[2];
        } else if (key == "bass") {
            need(3);
            s.bass_voice = w[1];
            s.bass_style = w[2];
        } else if (key == "drums") {
            if (w.size() != 2 && w.size() != 3)
                fail(line, "'drums' takes a groove and an optional fill");
            s.groove = w[1];
            if (w.size() == 3)
                s.fill = w[2];
        } else {
            fail(line, "unknown section statement: " + key);
        }
    }
    if (s.chords.empty())
        fail(b.line, "section without chords");
    t.sections[b.head[1]] = s;
    t.section_order.push_back(b.head[1]);
}

// The head reads keyword, name, instrument, volume, then pairs of setting and value, as in "voice
// lead pluck 40 pan 90 base 48". Volume and panning are clamped to their ranges rather than
// refused.
void read_voice(Tune &t, const Block &b, bool drum) {
    const std::vector<std::string> &w = b.head;
    if (w.size() < 4)
        fail(b.line, "'" + w[0] + "' takes a name, an instrument and a volume");
    Voice v;
    v.line = b.line;
    v.kind = w[2];
    v.volume = std::clamp(to_int(w[3], b.line), 0, kXmMaxVolume);
    v.drum = drum;
    for (size_t k = 4; k + 1 < w.size(); k += 2) {
        if (w[k] == "pan")
            v.panning = std::clamp(to_int(w[k + 1], b.line), 0, 255);
        else if (w[k] == "base")
            v.base = to_int(w[k + 1], b.line);
        else
            fail(b.line, "unknown voice setting: " + w[k]);
    }
    if (drum) {
        int used = 0;
        // Counts the drums declared so far, before this one is stored, so the third drum gets
        // CH_DRUM1 + 2. Channels therefore follow the order of declaration.
        for (const auto &[name, other] : t.voices)
            used += other.drum ? 1 : 0;
        if (used >= kMaxDrums)
            fail(b.line, "at most four drum voices");
        v.drum_channel = CH_DRUM1 + used;
    }
    // Drums and pitched voices share one map, so a name can serve only one of them.
    if (t.voices.count(w[1]))
        fail(b.line, "voice declared twice: " + w[1]);
    t.voices[w[1]] = v;
    t.voice_order.push_back(w[1]);
}

// Works in two passes: the first strips comments and groups lines into blocks, the second
// interprets the blocks in file order. The checks on tempo and order come last because their
// statements may stand anywhere.
Tune read_tune(const std::string &path) {
    std::ifstream in(path);
    if (!in)
        fail(0, "cannot open the tune");
    std::vector<Block> blocks;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        const size_t hash = text.find('#');
        // A '#' right after a letter is a sharp, not a comment.
        size_t cut = std::string::npos;
        // Every '#' is tried in turn: in "f#4 # lead" the first follows a letter and is passed
        // over, the second follows a space and cuts the line there.
        for (size_t k = hash; k != std::string::npos; k = text.find('#', k + 1))
            if (k == 0 || std::isspace(static_cast<unsigned char>(text[k - 1]))) {
                cut = k;
                break;
            }
        if (cut != std::string::npos)
            text.erase(cut);
        // Tested after the cut, so a line with only a comment counts as blank. The line counter
        // has already moved on, which keeps message numbers true to the file.
        if (words(text).empty())
            continue;
        // Leading white space alone decides whether a line continues the block above or opens a
        // new one.
        if (std::isspace(static_cast<unsigned char>(text[0]))) {
            if (blocks.empty())
                fail(line, "indented line outside a block");
            blocks.back().body.push_back({line, text});
        } else {
            blocks.push_back({line, words(text), {}});
        }
    }
    Tune t;
    t.file = path;
    for (const Block &b : blocks) {
        const std::string &key = b.head[0];
        if (key == "name") {
            t.name.clear();
            for (size_t k = 1; k < b.head.size(); ++k)
                t.name += (k > 1 ? " " : "") + b.head[k];
        } else if (key == "bpm" && b.head.size() == 2) {
            t.bpm = to_int(b.head[1], b.line);
        } else if (key == "speed" && b.head.size() == 2) {
            t.speed = to_int(b.head[1], b.line);
        } else if (key == "voice" || key == "drum") {
            read_voice(t, b, key == "drum");
        } else if (key == "chords" && b.head.size() >= 2) {
            t.progressions[b.head[1]] = parse_progression(joined_body(b), b.line);
        } else if (key == "melody" && b.head.size() >= 2) {
            t.phrases[b.head[1]] = parse_phrase(joined_body(b), b.line);
        } else if (key == "groove" && b.head.size() == 2) {
            Groove g;
            for (const auto &[l, lane] : b.body) {
                const std::vector<std::string> w = words(lane);
                if (w.size() != 2 || w[1].size() != size_t(kRowsPerBar))
                    fail(l, "a groove lane is a drum name and 16 steps");
                g.lanes.push_back({w[0], w[1]});
            }
            t.grooves[b.head[1]] = g;
        } else if (key == "section" && b.head.size() == 2) {
            read_section(t, b);
        } else if (key == "order") {
            t.order_line = b.line;
            // Section names may follow the keyword or fill indented lines below it; both are
            // joined into one list, in which names may repeat.
            t.order.assign(b.head.begin() + 1, b.head.end());
            for (const auto &l : b.body)
                for (const std::string &w : words(l.second))
                    t.order.push_back(w);
        } else {
            fail(b.line, "unknown statement: " + key);
        }
    }
    if (t.bpm < 32 || t.bpm > 255 || t.speed < 1 || t.speed > 31)
        fail(0, "bpm must be 32..255 and speed 1..31");
    if (t.order.empty())
        fail(0, "no order");
    return t;
}

// --- arranging ------------------------------------------------------------------
const Voice &voice_of(const Tune &t, const std::string &name, int line, bool drum) {
    // The reference points into t.voices, and streams keep its address. Map elements stay where
    // they are, so it holds for as long as the tune does.
    auto it = t.voices.find(name);
    if (it == t.voices.end() || it->second.drum != drum)
        fail(line, std::string("no ") + (drum ? "drum" : "voice") + " called " + name);
    return it->second;
}

// MIDI note of pitch class pc in [base, base + 12).
int place(int pc, int base) { return base + ((pc - base) % 12 + 12) % 12; }

const Chord &chord_at(const Progression &p, int row) {
    // Rows past the end wrap to the start, so asking for the bar after the last one gives the
    // first chord. The walking bass uses this to lead back into a repeat.
    const int wrapped = row % (p.bars * kRowsPerBar);
    for (const ChordSpan &s : p.spans)
        if (wrapped >= s.row && wrapped < s.row + s.rows)
            return s.chord;
    return p.spans.back().chord;
}

bool chord_starts_at(const Progression &p, int row) {
    // Only a span's first row counts; a chord held by '.' does not start anew at the next bar.
    const int wrapped = row % (p.bars * kRowsPerBar);
    for (const ChordSpan &s : p.spans)
        if (s.row == wrapped)
            return true;
    return false;
}

// Accents: beats full, off-beat eighths a little softer, sixteenths softer still.
int accented(int volume, int row) {
    // With volume 40, rows 0, 1 and 2 of a beat get 40, 32 and 36. The divisions round down.
    if (row % kRowsPerBeat == 0)
        return volume;
    if (row % (kRowsPerBeat / 2) == 0)
        return volume * 9 / 10;
    return volume * 8 / 10;
}

// Three pad tones: triads whole; sevenths without the fifth; ninths rootless.
std::vector<int> pad_tones(const Chord &c, int base) {
    std::vector<int> pick;
    // C7 keeps 0, 4 and 10; a five-note Cm9 also gives up its root and keeps 3, 10 and 14.
    if (c.intervals.size() <= 3) {
        pick = c.intervals;
    } else {
        for (int i : c.intervals)
            if (i != 7 && (c.intervals.size() < 5 || i != 0))
                pick.push_back(i);
        pick.resize(std::min<size_t>(pick.size(), kPadVoices));
    }
    std::vector<int> notes;
    // Every tone is placed in the octave above base, whatever its interval, so the chord is turned
    // into an inversion that stays in one register from chord to chord.
    for (int i : pick)
        notes.push_back(place((c.root + i) % 12, base));
    std::sort(notes.begin(), notes.end());
    // Two tones a semitone apart grind: lift the lower one an octave.
    for (size_t k = 0; k + 1 < notes.size(); ++k)
        if (notes[k + 1] - notes[k] == 1) {
            // Cmaj7 at base 55 gives 59, 60 and 64; the 59 rises to 71 and leaves 60, 64 and 71.
            notes[k] += 12;
            std::sort(notes.begin(), notes.end());
            // The loop's ++k wraps this to 0, so the scan starts again: the lifted tone may now
            // sit a semitone from another.
            k = size_t(-1);
        }
    return notes;
}

// Chord tones rising from the root above `base`, over two octaves.
std::vector<int> arp_tones(const Chord &c, int base) {
    const int root = place(c.root, base);
    std::vector<int> one;
    // A ninth is folded into the octave, 14 becoming 2, so the tones must be sorted again and any
    // doubles removed before they are copied an octave up.
    for (int i : c.intervals)
        one.push_back(root + (i % 12));
    std::sort(one.begin(), one.end());
    one.erase(std::unique(one.begin(), one.end()), one.end());
    std::vector<int> out = one;
    for (int n : one)
        out.push_back(n + 12);
    // The root two octaves up closes the run: C major at base 60 gives 60, 64, 67, 72, 76, 79 and
    // 84.
    out.push_back(root + 24);
    return out;
}

// step 2 makes eighth notes and step 1 sixteenths. The pattern is cycled, and add_arpeggio holds
// an index above the top tone down to that tone.
struct ArpStyle {
    const char *name;
    int step;                 // rows between notes
    int offset;               // first row within the step
    std::vector<int> pattern; // indices into arp_tones
};
const ArpStyle kArpStyles[] = {
    {"up8", 2, 0, {0, 1, 2, 3}},     {"updown8", 2, 0, {0, 1, 2, 3, 4, 3, 2, 1}},
    {"up16", 1, 0, {0, 1, 2, 3}},    {"updown16", 1, 0, {0, 1, 2, 3, 4, 3, 2, 1}},
    {"broken8", 2, 0, {0, 2, 1, 2}}, {"alberti16", 1, 0, {0, 2, 1, 2}},
    {"offbeat", 4, 2, {1, 2, 1, 3}}, {"quarters", 4, 0, {0, 2, 1, 2}},
};

// Bass figures over one bar: row, length, degree (R root, O octave, 5 fifth,
// 3 third, A a step into the next bar's root).
struct BassStep {
    int row, rows;
    char degree;
};
struct BassStyle {
    const char *name;
    std::vector<BassStep> steps; // empty: one note per chord
};
// The steps of each figure are in row order and fill the 16 rows exactly, so a sustained bass has
// no gaps between notes. root1 has no steps, which add_bass takes as one note for each chord span.
const BassStyle kBassStyles[] = {
    {"root1", {}},
    {"root2", {{0, 8, 'R'}, {8, 8, 'R'}}},
    {"root4", {{0, 4, 'R'}, {4, 4, 'R'}, {8, 4, 'R'}, {12, 4, 'R'}}},
    {"pulse8",
     {{0, 2, 'R'}, {2, 2, 'R'}, {4, 2, 'R'}, {6, 2, 'R'}, {8, 2, 'R'}, {10, 2, 'R'}, {12, 2, 'R'}, {14, 2, 'R'}}},
    {"octave8",
     {{0, 2, 'R'}, {2, 2, 'O'}, {4, 2, 'R'}, {6, 2, 'O'}, {8, 2, 'R'}, {10, 2, 'O'}, {12, 2, 'R'}, {14, 2, 'O'}}},
    {"walk4", {{0, 4, 'R'}, {4, 4, '3'}, {8, 4, '5'}, {12, 4, 'A'}}},
    {"sync", {{0, 6, 'R'}, {6, 6, 'R'}, {12, 4, '5'}}},
    {"drive",
     {{0, 2, 'R'}, {2, 2, 'R'}, {4, 2, 'R'}, {6, 2, 'R'}, {8, 2, 'R'}, {10, 2, 'R'}, {12, 2, '5'}, {14, 2, 'O'}}},
};

// Only the plain root follows the slash bass; octave, fifth and third count from the chord's own
// root. For "G/B" the R is B while the 5 is D.
int bass_note(const Progression &p, int row, char degree, int base) {
    const Chord &c = chord_at(p, row);
    const int root = place(c.bass, base);
    const int chord_root = place(c.root, base);
    switch (degree) {
    case 'O':
        return chord_root + 12;
    case '5':
        return chord_root + 7;
    case '3':
        return chord_root + c.intervals[1]; // the third, or the suspended tone
    case 'A': {
        // First row of the following bar: from row 28 it is (1 + 1) * 16 = 32.
        const int next_bar = (row / kRowsPerBar + 1) * kRowsPerBar;
        const int target = place(chord_at(p, next_bar).bass, base);
        // The step lies a semitone from the next root, on the side the line comes from: C 36 going
        // to F 41 plays 40, and G 43 going to C 36 plays 37. An unchanged root is approached from
        // above.
        return target > root ? target - 1 : target + 1;
    }
    default:
        return root;
    }
}

// One channel's worth of notes inside a pattern.
struct Stream {
    // The voice is borrowed from the tune, not owned. Several streams may share a channel, as the
    // drums do with one stream for each lane and bar.
    int channel;
    const Voice *voice;
    std::vector<Note> notes;
};

void write_stream(XmPattern &pat, const Stream &s) {
    std::vector<Note> notes = s.notes;
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) { return a.row < b.row; });
    for (size_t k = 0; k < notes.size(); ++k) {
        const Note &n = notes[k];
        // Rows outside the pattern are skipped here, so the index into the cells below stays in
        // range.
        if (n.row < 0 || n.row >= pat.rows)
            continue;
        // Cells are stored row by row: with 12 channels, the bass (7) at row 2 is cell 31.
        XmCell &cell = pat.cells[size_t(n.row) * CH_COUNT + s.channel];
        if (n.midi == 0) {
            // Only a sustained voice needs letting go at a rest, and a note already in the cell is
            // left alone.
            if (s.voice->sustained && cell.note == 0)
                cell.note = kXmNoteOff;
            continue;
        }
        // Middle C, MIDI 60, becomes 49. The clamp keeps to the notes XM can hold, 1 to 96.
        cell.note = uint8_t(std::clamp(n.midi - kMidiToXm, 1, 96));
        cell.instrument = uint8_t(s.voice->instrument);
        cell.volume = uint8_t(kXmSetVolume + std::clamp(n.volume, 0, kXmMaxVolume));
        // A held instrument is let go where its note ends, unless another takes over.
        const int end = n.row + n.rows;
        // A following rest counts as taking over too, since it writes its own note-off when its
        // turn comes.
        const bool next_starts = k + 1 < notes.size() && notes[k + 1].row <= end;
        // A note that lasts to the very end of the pattern gets no note-off here; the next pattern
        // either starts a note on the channel or releases it on its first row.
        if (s.voice->sustained && !next_starts && end < pat.rows) {
            XmCell &off = pat.cells[size_t(end) * CH_COUNT + s.channel];
            if (off.note == 0)
                off.note = kXmNoteOff;
        }
    }
}

// Drum steps: 'X' accented, 'x' plain, 'o' a ghost note, '.' silent.
constexpr int kAccentNumerator = 5, kAccentDenominator = 4; // an accent is 5/4 of the voice's volume
constexpr int kGhostNumerator = 3, kGhostDenominator = 5;   // a ghost note 3/5 of it
constexpr int kDrumNote = 60;                               // drums sound their sample as recorded
constexpr int kDrumRows = 1;

const Progression &progression_of(const Tune &t, const Section &s) {
    auto it = t.progressions.find(s.chords);
    if (it == t.progressions.end())
        fail(s.line_no, "no chords called " + s.chords);
    return it->second;
}

// The style of the given name in a table of styles; a section naming another fails.
template <class Style, size_t N>
const Style &style_named(const Style (&styles)[N], const std::string &name, const Section &s, const char *what) {
    for (const Style &style : styles)
        if (name == style.name)
            return style;
    fail(s.line_no, std::string("unknown ") + what + " style " + name);
}

// Hand-written lines, repeated to fill the section.
void add_lines(const Tune &t, const Section &s, const Progression &prog, std::vector<Stream> &streams) {
    for (size_t k = 0; k < s.lines.size(); ++k) {
        const Voice &v = voice_of(t, s.lines[k].first, s.line_no, false);
        auto ph = t.phrases.find(s.lines[k].second);
        if (ph == t.phrases.end())
            fail(s.line_no, "no melody called " + s.lines[k].second);
        // A two-bar melody plays four times in an eight-bar section, while a three-bar one is
        // refused rather than cut short.
        if (prog.bars % ph->second.bars != 0)
            fail(s.line_no, "melody " + s.lines[k].second + " does not divide the section's bars");
        Stream st{CH_LINE1 + int(k), &v, {}};
        // Each note is copied, so the phrase itself stays unshifted for other sections. The second
        // pass of a two-bar melody moves every row by 32.
        for (int rep = 0; rep < prog.bars / ph->second.bars; ++rep)
            for (Note n : ph->second.notes) {
                n.row += rep * ph->second.bars * kRowsPerBar;
                n.volume = accented(v.volume, n.row);
                st.notes.push_back(n);
            }
        streams.push_back(st);
    }
}

// The echo repeats the first line, later and softer.
void add_echo(const Tune &t, const Section &s, int rows, std::vector<Stream> &streams) {
    // streams[0] is the first line only because arrange_section calls add_lines before the other
    // parts; that order must stay.
    if (streams.empty())
        fail(s.line_no, "an echo needs a line to repeat");
    const Voice &v = voice_of(t, s.echo_voice, s.line_no, false);
    Stream st{CH_ECHO, &v, {}};
    for (Note n : streams[0].notes) {
        n.row += s.echo_delay;
        // The accent is taken from the row of the original note, so the echo keeps the melody's
        // stresses whatever its delay.
        n.volume = accented(v.volume, n.row - s.echo_delay);
        // Notes delayed past the section's end are dropped, not carried into the next pattern.
        if (n.row < rows)
            st.notes.push_back(n);
    }
    streams.push_back(st);
}

// The pad holds each chord in kPadVoices voices.
void add_pad(const Tune &t, const Section &s, const Progression &prog, std::vector<Stream> &streams) {
    const Voice &v = voice_of(t, s.pad_voice, s.line_no, false);
    const int base = v.base ? v.base : kDefaultPadBase;
    // The tones come sorted, so each pad channel follows one voice through the chords: channel 0
    // the lowest tone, channel 1 the next, and so on.
    for (int p = 0; p < kPadVoices; ++p) {
        Stream st{CH_PAD1 + p, &v, {}};
        for (const ChordSpan &span : prog.spans) {
            const std::vector<int> tones = pad_tones(span.chord, base);
            const int note = p < int(tones.size()) ? tones[size_t(p)] : 0;
            // A tone the next chord keeps is held, not struck again.
            if (!st.notes.empty() && note != 0 && st.notes.back().midi == note)
                st.notes.back().rows += span.rows;
            else
                st.notes.push_back({span.row, span.rows, note, note ? v.volume : 0});
        }
        streams.push_back(st);
    }
}

// The arpeggio plays the chord's tones in its style's figure.
void add_arpeggio(const Tune &t, const Section &s, const Progression &prog, int rows, std::vector<Stream> &streams) {
    const Voice &v = voice_of(t, s.arp_voice, s.line_no, false);
    const ArpStyle &style = style_named(kArpStyles, s.arp_style, s, "arpeggio");
    const int base = v.base ? v.base : kDefaultArpBase;
    Stream st{CH_ARP, &v, {}};
    // k counts notes of the figure, not rows, and goes back to 0 only when a note falls on the row
    // where a chord starts.
    for (int row = style.offset, k = 0; row < rows; row += style.step, ++k) {
        if (chord_starts_at(prog, row))
            k = 0; // each new chord starts its figure from the bottom
        const std::vector<int> tones = arp_tones(chord_at(prog, row), base);
        // With up8 the notes on rows 0, 2, 4, 6 and 8 take indices 0, 1, 2, 3 and 0 again.
        const int index = style.pattern[size_t(k) % style.pattern.size()];
        st.notes.push_back(
            {row, style.step, tones[size_t(std::min<int>(index, int(tones.size()) - 1))], accented(v.volume, row)});
    }
    streams.push_back(st);
}

// The bass: one note a chord, or its style's figure every bar.
void add_bass(const Tune &t, const Section &s, const Progression &prog, std::vector<Stream> &streams) {
    const Voice &v = voice_of(t, s.bass_voice, s.line_no, false);
    const BassStyle &style = style_named(kBassStyles, s.bass_style, s, "bass");
    const int base = v.base ? v.base : kDefaultBassBase;
    Stream st{CH_BASS, &v, {}};
    if (style.steps.empty()) {
        for (const ChordSpan &span : prog.spans)
            st.notes.push_back({span.row, span.rows, place(span.chord.bass, base), v.volume});
    } else {
        for (int bar = 0; bar < prog.bars; ++bar)
            for (const BassStep &b : style.steps) {
                const int row = bar * kRowsPerBar + b.row;
                // When the chord changes inside a bar, the note on that row plays the new bass
                // instead of its own degree: in walk4, a chord starting on row 8 gets its root
                // where the fifth would have been. Row 0 keeps the figure's own degree.
                const char degree = (b.row != 0 && chord_starts_at(prog, row)) ? 'R' : b.degree;
                st.notes.push_back({row, b.rows, bass_note(prog, row, degree, base), accented(v.volume, row)});
            }
    }
    streams.push_back(st);
}

// The volume of one drum step, 0 for a rest.
int drum_step_volume(char step, const Voice &v, const Section &s, const std::string &groove) {
    switch (step) {
    case 'X':
        // For a voice at 40 an accent is 50 and a ghost note 24. An accent on a loud voice is
        // capped at the module's maximum.
        return std::min(kXmMaxVolume, v.volume * kAccentNumerator / kAccentDenominator);
    case 'x':
        return v.volume;
    case 'o':
        return v.volume * kGhostNumerator / kGhostDenominator;
    case '.':
        return 0;
    // read_tune checks only the length of a lane, so a wrong step character is reported here, when
    // a section plays the groove.
    default:
        fail(s.line_no, "groove " + groove + ": steps are X x o or .");
    }
}

// The drums: the groove every bar, the fill (if any) in the last.
void add_drums(const Tune &t, const Section &s, const Progression &prog, std::vector<Stream> &streams) {
    for (int bar = 0; bar < prog.bars; ++bar) {
        const bool last = bar == prog.bars - 1;
        // The fill replaces the whole groove for that bar, so a section of one bar with a fill
        // plays nothing but the fill.
        const std::string &name = (last && !s.fill.empty()) ? s.fill : s.groove;
        auto g = t.grooves.find(name);
        if (g == t.grooves.end())
            fail(s.line_no, "no groove called " + name);
        for (const auto &[drum, steps] : g->second.lanes) {
            const Voice &v = voice_of(t, drum, s.line_no, true);
            Stream st{v.drum_channel, &v, {}};
            // read_tune has made sure that every lane has 16 steps, so steps[k] exists for each
            // row of the bar.
            for (int k = 0; k < kRowsPerBar; ++k) {
                const int vol = drum_step_volume(steps[size_t(k)], v, s, name);
                if (vol > 0)
                    st.notes.push_back({bar * kRowsPerBar + k, kDrumRows, kDrumNote, vol});
            }
            streams.push_back(st);
        }
    }
}

XmPattern arrange_section(const Tune &t, const Section &s) {
    const Progression &prog = progression_of(t, s);
    // The chord progression alone sets the section's length; lines are repeated to fit it, and the
    // other parts are generated over it.
    const int rows = prog.bars * kRowsPerBar;
    if (rows > kXmMaxRows)
        fail(s.line_no, "a section holds at most " + std::to_string(kXmMaxRows / kRowsPerBar) + " bars");
    std::vector<Stream> streams;
    add_lines(t, s, prog, streams);
    if (!s.echo_voice.empty())
        add_echo(t, s, rows, streams);
    if (!s.pad_voice.empty())
        add_pad(t, s, prog, streams);
    if (!s.arp_voice.empty())
        add_arpeggio(t, s, prog, rows, streams);
    if (!s.bass_voice.empty())
        add_bass(t, s, prog, streams);
    if (!s.groove.empty())
        add_drums(t, s, prog, streams);

    XmPattern pat(rows, CH_COUNT);
    // Nothing is written until all parts are gathered. write_stream puts a note-off only into an
    // empty cell, so it never wipes out a note.
    for (const Stream &st : streams)
        write_stream(pat, st);
    // Whatever still rings from the section before is let go where this one
    // leaves a channel silent at its start.
    for (int ch = CH_LINE1; ch <= CH_BASS; ++ch)
        if (pat.cells[size_t(ch)].note == 0)
            pat.cells[size_t(ch)].note = kXmNoteOff;
    return pat;
}

// Builds points of tick and volume: the rise, the fall to the sustain level, then the release to
// 0. The sustain point is the one before the release, where a held note waits for its note-off.
std::vector<XmEnvelopePoint> envelope_of(const SynthPatch &p, double ticks_per_s, int *sustain_point) {
    std::vector<XmEnvelopePoint> pts;
    // At least one tick, so that successive points never share a tick however short the stage: at
    // 50 ticks a second 0.1 s is 5 ticks, and 0.001 s still takes 1.
    auto ticks = [&](double s) { return uint16_t(std::max(1L, std::lround(s * ticks_per_s))); };
    // Without an attack the envelope opens at full volume instead of rising from 0.
    pts.push_back({0, uint16_t(p.attack_s > 0 ? 0 : kXmMaxVolume)});
    if (p.attack_s > 0)
        pts.push_back({ticks(p.attack_s), kXmMaxVolume});
    if (p.decay_s > 0 && p.sustain < 1.0)
        pts.push_back({uint16_t(pts.back().tick + ticks(p.decay_s)), uint16_t(std::lround(p.sustain * kXmMaxVolume))});
    // With neither attack nor decay there is only the opening point; a second one at full volume
    // gives the note a level to hold before the release.
    if (pts.size() == 1)
        pts.push_back({1, kXmMaxVolume});
    *sustain_point = int(pts.size()) - 1;
    pts.push_back({uint16_t(pts.back().tick + ticks(p.release_s)), 0});
    return pts;
}

XmModule build_module(Tune &t) {
    XmModule mod;
    mod.name = t.name;
    mod.channels = CH_COUNT;
    mod.speed = t.speed;
    mod.bpm = t.bpm;
    // A tracker tick lasts 2.5 / bpm seconds, so 125 bpm means 50 ticks a second. Speed, the
    // number of ticks in a row, does not matter for envelopes.
    const double ticks_per_s = t.bpm / 2.5;
    // This loop must finish before the sections are arranged: write_stream reads each voice's
    // instrument number and sustained flag from the tune.
    for (const std::string &name : t.voice_order) {
        Voice &v = t.voices[name];
        SynthPatch patch;
        if (!synth_patch(v.kind, &patch))
            fail(v.line, "voice " + name + ": unknown instrument " + v.kind + " (known: " + synth_patch_names() + ")");
        XmInstrument in;
        in.name = name;
        in.pcm = synth_to_pcm16(patch.wave);
        in.loop_start = patch.loop_start;
        in.loop_length = patch.loop_length;
        in.panning = v.panning;
        xm_tune_to_rate(in, patch.c4_rate);
        in.envelope = envelope_of(patch, ticks_per_s, &in.sustain_point);
        in.fadeout = kFadeoutAfterRelease;
        in.vibrato_depth = patch.vibrato_depth;
        in.vibrato_rate = patch.vibrato_rate;
        in.vibrato_sweep = patch.vibrato_sweep;
        // A looped sample sounds on until it is let go, so only such voices are given note-offs.
        v.sustained = patch.loop_length > 0;
        mod.instruments.push_back(in);
        // Taken after the push, so the first voice is instrument 1.
        v.instrument = int(mod.instruments.size());
    }
    std::map<std::string, int> pattern_of;
    for (const std::string &name : t.section_order) {
        // Taken before the push, so it is the 0-based index of the pattern added next. A section
        // is arranged once and the order refers to it by number, however often it is played.
        pattern_of[name] = int(mod.patterns.size());
        mod.patterns.push_back(arrange_section(t, t.sections[name]));
    }
    for (const std::string &name : t.order) {
        auto it = pattern_of.find(name);
        if (it == pattern_of.end())
            fail(t.order_line, "order names an unknown section: " + name);
        mod.orders.push_back(uint8_t(it->second));
    }
    mod.restart = 0;
    // Measured on the finished module, so repeats in the order count. At 125 bpm and speed 6 a bar
    // takes 16 * 6 / 50 = 1.92 s, so 32 to 62 bars fit the limits.
    const double seconds = xm_duration_seconds(mod);
    if (seconds < kMinSeconds || seconds > kMaxSeconds)
        fail(0, "the tune lasts " + std::to_string(seconds) + " s; it must last 60 to 120 s");
    return mod;
}

void make_track(int track) {
    char tune_file[32], module_file[32];
    std::snprintf(tune_file, sizeof tune_file, "sound/tunes/%02d.tune", track);
    std::snprintf(module_file, sizeof module_file, "bgm/%02d.xm", track);
    try {
        // Not const, because build_module writes instrument numbers into the tune's voices.
        Tune t = read_tune(source_path(tune_file));
        const XmModule mod = build_module(t);
        if (!xm_write(output_path(module_file), mod))
            output_failed(module_file);
    } catch (const TuneError &e) {
        std::fprintf(stderr, "pinecrest-datagen: %s:%d: %s\n", tune_file, e.line, e.message.c_str());
        output_failed(module_file);
    }
}
} // namespace

void gen_music() {
    for (int track : kTracks)
        make_track(track);
}
