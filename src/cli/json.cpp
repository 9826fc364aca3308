/*
 * Builds JSON text in one string by appending tokens as the caller's chained calls arrive. Every
 * value writer and both begin calls first call separate(), which puts a comma before each item but
 * the first in the open container. hasItem_ holds one flag per open container: begin pushes it and
 * end pops it, so begin and end calls must pair. key writes its name as a string, then a colon,
 * and sets afterKey_ so the value that follows gets no comma.
 */
#include "cli/json.h"

#include <cmath>
#include <cstdio>

namespace harvik::cli {

// Example in an object: the first key finds its flag false, writes no comma and sets it; its value
// sees afterKey_ and skips; the second key finds the flag true and writes a comma. With no open
// container, no comma is written.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItem_.empty()) {
        if (hasItem_.back())
            out_ += ',';
        hasItem_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    hasItem_.push_back(false);
    return *this;
}

// Needs a matching beginObject so that hasItem_ is not empty.
JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    hasItem_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    value(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    out_ += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(number))
        return null();
    separate();
    char digits[32];
    // 17 significant digits read back as the same double; 0.1 prints as 0.10000000000000001, and
    // 3.0 prints as 3.
    std::snprintf(digits, sizeof digits, "%.17g", number);
    out_ += digits;
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

} // namespace harvik::cli
