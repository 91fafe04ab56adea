/*
 * Turns text with one JSON object per line back into event structs. The text reader splits at
 * newlines and hands each non-blank line to the single-line parser, which fetches its numbers
 * through a helper that takes integers or decimal strings. A bad line does not stop the rest: it
 * is counted, and the first one is described.
 */
#include "platform/analytics_sdk/EventRecord.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace heist {

namespace {
using json = nlohmann::json;

template <typename T>
bool number(const json& obj, const char* key, T& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (it->is_number_integer()) {
        out = it->get<T>();
        return true;
    }
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        // The end check refuses trailing characters, so "17x" and "1.5" fail for an integer, as
        // does an empty string.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    }
    return false;
}
}  // namespace

bool parseEventRecord(std::string_view line, EventRecord& out, std::string& error) {
    // With exceptions turned off, broken JSON comes back as a discarded value.
    json obj = json::parse(line, nullptr, false);
    if (obj.is_discarded() || !obj.is_object()) {
        error = "not a JSON object";
        return false;
    }
    auto name = obj.find("name");
    auto session = obj.find("session");
    if (name == obj.end() || !name->is_string() || session == obj.end() || !session->is_string()) {
        error = "no \"name\" or \"session\" text";
        return false;
    }
    out = {};
    out.name = name->get<std::string>();
    out.session = session->get<std::string>();
    if (!number(obj, "t", out.t)) {
        error = "no \"t\" number";
        return false;
    }
    number(obj, "seq", out.seq);
    // A line with t = 5 and no "ms" gets ms = 5000.
    if (!number(obj, "ms", out.ms)) out.ms = out.t * 1000;
    return true;
}

EventLines readEventLines(std::string_view text, std::string_view source) {
    EventLines r;
    std::size_t lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        // Blank lines are counted too, so the number in firstBad matches the line in the source.
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        EventRecord e;
        std::string error;
        if (parseEventRecord(line, e, error)) {
            r.events.push_back(std::move(e));
        } else if (r.badLines++ == 0) {
            r.firstBad = std::string(source) + ":" + std::to_string(lineNo) + ": " + error;
        }
    }
    return r;
}

}  // namespace heist
