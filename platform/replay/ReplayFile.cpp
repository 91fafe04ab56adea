/*
 * Turns a replay into line-based text and back. toText writes the header, the names and then each
 * frame followed by its checks, and save puts that text on disk by way of a temporary file. load
 * reads a file whole and hands it to parse, which stops at the first line it cannot accept. Order
 * matters when reading: axis and button changes are tested against the names read so far, and a
 * check must come before the next frame. Spaces and line breaks inside strings are escaped,
 * because reading splits each line at white space.
 */
#include "platform/replay/ReplayFile.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace heist {

namespace {

constexpr const char* kMagic = "heist-replay 1";
// Bounds that keep a hostile file from asking for absurd amounts of memory or time.
constexpr std::size_t kMaxNames = 4096;
constexpr std::size_t kMaxLineItems = 4096;

// The backslash is escaped too, so that unescape can tell one in the text from one added here: "a
// b" becomes "a\sb". An empty string stays empty and would vanish when the line is split, which is
// why toText writes "-" for an empty header field and puts "=" before string save values.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == ' ')
            out += "\\s";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses escape. False for a backslash at the very end or before an unknown letter; `out` then
// holds only what was decoded up to there.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Moves on to the letter after the backslash, so the loop's own increment then steps past
        // the whole pair.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 's':
                out += ' ';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

// %a writes the binary value without rounding, so 0.5 becomes 0x1p-1. A float widens to double
// exactly, so narrowing it again in readFloat gives back the same bits.
std::string hexFloat(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The whole word must be a number: strtod stops at the first character it cannot use, so "1.5x"
// leaves `end` short of the end and is refused. On failure `out` may already have been written.
bool readFloat(const std::string& t, float& out) {
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    // A value such as 1e300 is finite as a double but too large for a float, hence the second
    // test.
    return std::isfinite(out);
}

// Accepts an index below `limit`, the number of names read so far: with two names 0 and 1 pass,
// with none nothing does. Six digits at most keep strtol far from overflowing.
bool readIndex(const std::string& t, std::size_t limit, int& out) {
    if (t.empty() || t.size() > 6) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(t.c_str(), nullptr, 10);
    if (v < 0 || static_cast<std::size_t>(v) >= limit) return false;
    out = static_cast<int>(v);
    return true;
}

// Sixteen hex digits are exactly 64 bits, so strtoull cannot overflow. Testing each character
// first keeps out the sign, blanks and "0x" prefix that strtoull would accept by itself.
bool readHex64(const std::string& t, std::uint64_t& out) {
    if (t.empty() || t.size() > 16) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtoull(t.c_str(), nullptr, 16);
    return true;
}

// Splits at any run of white space, so no word is ever empty and a carriage return at the end of a
// line drops away.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

}  // namespace

std::string ReplayFile::toText() const {
    std::ostringstream o;
    o << kMagic << "\n";
    o << "seed " << header.seed << "\n";
    o << "content " << (header.contentHash.empty() ? "-" : header.contentHash) << "\n";
    o << "revision " << escape(header.revision.empty() ? "-" : header.revision) << "\n";
    o << "scene " << escape(header.scene.empty() ? "-" : header.scene) << "\n";
    // Each entry carries its type, so parse can rebuild the same kind of value. The "=" before a
    // string keeps an empty one visible: "" is written as "=", and "a b" as "=a\sb".
    for (const auto& e : header.save) {
        if (const int* i = std::get_if<int>(&e.value))
            o << "save int " << escape(e.key) << " " << *i << "\n";
        else if (const float* f = std::get_if<float>(&e.value))
            o << "save float " << escape(e.key) << " " << hexFloat(*f) << "\n";
        else
            o << "save string " << escape(e.key) << " "
              << escape("=" + std::get<std::string>(e.value)) << "\n";
    }
    // The names go before the frames because parse tests a frame's indices against the lists it
    // has filled by then. A name's place in its list is its index, so the order must be kept.
    for (const auto& n : axisNames) o << "name axis " << escape(n) << "\n";
    for (const auto& n : buttonNames) o << "name button " << escape(n) << "\n";
    // Position in checks, which must be sorted by frame. It only moves forward, so a check whose
    // frame has already gone by would hold back itself and those after it. Frames count from 1: a
    // check with frame 60 goes after frames[59].
    std::size_t check = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ReplayFrame& f = frames[i];
        o << "f " << hexFloat(f.realDelta);
        for (const auto& [a, v] : f.axes) o << " a " << a << " " << hexFloat(v);
        for (const auto& [b, held] : f.buttons) o << " b " << b << " " << (held ? 1 : 0);
        for (const auto& p : f.pointer)
            o << " p " << hexFloat(p.at.x) << " " << hexFloat(p.at.y) << " " << (p.pressed ? 1 : 0);
        // pointerAt is written only when `moved` is set; otherwise it reads back as (0, 0).
        if (f.moved) o << " m " << hexFloat(f.pointerAt.x) << " " << hexFloat(f.pointerAt.y);
        for (const auto& s : f.actions) o << " s " << escape(s);
        o << "\n";
        // Checks after the frame they were taken on.
        for (; check < checks.size() && checks[check].frame == i + 1; ++check) {
            const ReplayCheck& c = checks[check];
            char h[32];
            std::snprintf(h, sizeof h, "%016" PRIx64, c.hash);
            o << "c " << c.frame << " " << h;
            for (const auto& [name, ph] : c.parts) {
                std::snprintf(h, sizeof h, "%016" PRIx64, ph);
                o << " " << escape(name) << "=" << h;
            }
            o << "\n";
        }
    }
    // Marks the text as complete. parse refuses a replay without it, which is how a file cut off
    // between two lines is noticed.
    o << "end\n";
    return o.str();
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier replay at
// `path` as it was.
bool ReplayFile::save(const std::string& path, std::string& error) const {
    namespace fs = std::filesystem;
    // The result of creating the folders is not examined: if that failed, the stream below cannot
    // open and the error is reported there.
    std::error_code ec;
    if (auto parent = fs::path(path).parent_path(); !parent.empty())
        fs::create_directories(parent, ec);
    const std::string tmp = path + ".part";
    {
        // The enclosing block closes the stream before the rename, since some platforms will not
        // rename an open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << toText();
        // Pushes out the buffered bytes now, so that an error such as a full disk shows in the
        // stream's state before it is tested.
        out.flush();
        if (!out) {
            error = "cannot write the replay '" + path + "'";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        // The message is built first because the remove below overwrites `ec`.
        error = "cannot write the replay '" + path + "': " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Reads the bytes unchanged, and passes the path on as the name that parse puts before the line
// number in its errors.
std::optional<ReplayFile> ReplayFile::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the replay";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

// Header lines may come in any order; a repeated seed, content, revision or scene replaces the
// earlier one, while save and name lines add up. Blank lines before 'end' are skipped but counted.
std::optional<ReplayFile> ReplayFile::parse(const std::string& text, const std::string& name,
                                            std::string& error) {
    ReplayFile r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Holds lineNo by reference, so the message names the line being read at the time of the
    // failure.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    if (!std::getline(in, line) || line != kMagic) {
        lineNo = 1;
        return fail("not a replay (expected '" + std::string(kMagic) + "')");
    }
    lineNo = 1;
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // Tested before blank lines are skipped, so even an empty line after 'end' is refused. The
        // line break that closes 'end' itself starts no new line.
        if (ended) return fail("text after 'end'");
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // The limit counts words, so the tags and values of a frame all add to it.
        if (w.size() > kMaxLineItems) return fail("line too long");
        const std::string& k = w[0];
        std::string s;
        if (k == "end" && w.size() == 1) {
            ended = true;
        } else if (k == "seed" && w.size() == 2) {
            // Twenty digits are the length of the largest 64-bit value. The digit test also
            // refuses a minus sign, which strtoull would accept and wrap.
            if (w[1].size() > 20 || w[1].find_first_not_of("0123456789") != std::string::npos)
                return fail("the seed must be a whole number");
            r.header.seed = std::strtoull(w[1].c_str(), nullptr, 10);
        } else if (k == "content" && w.size() == 2) {
            r.header.contentHash = w[1] == "-" ? "" : w[1];
        } else if (k == "revision" && w.size() == 2) {
            if (!unescape(w[1], s)) return fail("bad escape in the revision");
            r.header.revision = s == "-" ? "" : s;
        } else if (k == "scene" && w.size() == 2) {
            if (!unescape(w[1], r.header.scene)) return fail("bad escape in the scene");
            if (r.header.scene == "-") r.header.scene.clear();
        } else if (k == "save" && w.size() == 4) {
            SettingsStore::Entry e;
            if (!unescape(w[2], e.key)) return fail("bad escape in a save key");
            if (w[1] == "int") {
                char* end = nullptr;
                // Read into a wider type so the range can be tested before narrowing: 3000000000
                // is refused instead of wrapping to a negative int.
                long long v = std::strtoll(w[3].c_str(), &end, 10);
                if (end != w[3].c_str() + w[3].size() || v < INT32_MIN || v > INT32_MAX)
                    return fail("an int save value must be a whole number");
                e.value = static_cast<int>(v);
            } else if (w[1] == "float") {
                float f = 0;
                if (!readFloat(w[3], f)) return fail("a float save value must be a finite number");
                e.value = f;
            } else if (w[1] == "string") {
                if (!unescape(w[3], s) || s.empty() || s[0] != '=')
                    return fail("bad string save value");
                e.value = s.substr(1);
            } else {
                return fail("save values are int, float or string");
            }
            r.header.save.push_back(std::move(e));
        } else if (k == "name" && w.size() == 3 && (w[1] == "axis" || w[1] == "button")) {
            if (!unescape(w[2], s)) return fail("bad escape in a name");
            auto& list = w[1] == "axis" ? r.axisNames : r.buttonNames;
            // The list's current size is the index the new name gets. A repeated name is not
            // merged, since that would shift the indices after it.
            if (list.size() >= kMaxNames) return fail("too many names");
            list.push_back(s);
        } else if (k == "f" && w.size() >= 2) {
            ReplayFrame f;
            if (!readFloat(w[1], f.realDelta) || f.realDelta < 0 || f.realDelta > 1)
                return fail("a frame's duration must be a number from 0 to 1");
            // Each branch moves i past its tag and values: "a 0 0x1p+0" takes three words, "p"
            // with its three values takes four.
            for (std::size_t i = 2; i < w.size();) {
                const std::string& tag = w[i];
                // True when n more words follow the tag: with 5 words and i at 2, need(2) holds
                // and need(3) does not. A tag short of values falls through to the last branch and
                // is reported as unknown.
                auto need = [&](std::size_t n) { return i + n < w.size(); };
                if (tag == "a" && need(2)) {
                    int idx = 0;
                    float v = 0;
                    if (!readIndex(w[i + 1], r.axisNames.size(), idx) || !readFloat(w[i + 2], v))
                        return fail("bad axis change");
                    f.axes.emplace_back(idx, v);
                    i += 3;
                } else if (tag == "b" && need(2)) {
                    int idx = 0;
                    if (!readIndex(w[i + 1], r.buttonNames.size(), idx) ||
                        (w[i + 2] != "0" && w[i + 2] != "1"))
                        return fail("bad button change");
                    f.buttons.emplace_back(idx, w[i + 2] == "1");
                    i += 3;
                } else if (tag == "p" && need(3)) {
                    ReplayFrame::Press p;
                    if (!readFloat(w[i + 1], p.at.x) || !readFloat(w[i + 2], p.at.y) ||
                        (w[i + 3] != "0" && w[i + 3] != "1"))
                        return fail("bad pointer press");
                    p.pressed = w[i + 3] == "1";
                    f.pointer.push_back(p);
                    i += 4;
                } else if (tag == "m" && need(2)) {
                    if (!readFloat(w[i + 1], f.pointerAt.x) || !readFloat(w[i + 2], f.pointerAt.y))
                        return fail("bad pointer move");
                    f.moved = true;
                    i += 3;
                } else if (tag == "s" && need(1)) {
                    if (!unescape(w[i + 1], s)) return fail("bad escape in a script action");
                    f.actions.push_back(s);
                    i += 2;
                } else {
                    return fail("unknown frame item '" + tag + "'");
                }
            }
            r.frames.push_back(std::move(f));
        } else if (k == "c" && w.size() >= 3) {
            ReplayCheck c;
            if (w[1].size() > 12 || w[1].find_first_not_of("0123456789") != std::string::npos)
                return fail("bad check frame");
            c.frame = std::strtoull(w[1].c_str(), nullptr, 10);
            // Frames read so far must equal the number given: after 60 frames only "c 60" is
            // accepted. This keeps checks in frame order.
            if (c.frame != r.frames.size()) return fail("a check must follow its frame");
            if (!readHex64(w[2], c.hash)) return fail("bad check hash");
            for (std::size_t i = 3; i < w.size(); ++i) {
                // Splits at the last "=" because escape leaves that sign alone in names, while the
                // hash after it is hex digits only. "roots/a=b=1f" therefore gives the name
                // "roots/a=b".
                std::size_t eq = w[i].rfind('=');
                std::uint64_t h = 0;
                if (eq == std::string::npos || !unescape(w[i].substr(0, eq), s) ||
                    !readHex64(w[i].substr(eq + 1), h))
                    return fail("bad check part");
                c.parts.emplace_back(s, h);
            }
            r.checks.push_back(std::move(c));
        } else {
            return fail("unknown record '" + k + "'");
        }
    }
    if (!ended) return fail("the replay ends early (no 'end'): it was cut short");
    return r;
}

}  // namespace heist
