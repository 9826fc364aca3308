#pragma once
// What a fuzz target checks after a successful read: writing the value, reading that back and
// writing again gives the same bytes, so a file that was read never changes on a later save.

namespace harvik::fuzz {

template <class Value, class Encode, class Decode>
void expectStableWrite(const Value& value, Encode encode, Decode decode) {
    const auto written = encode(value);
    if (!written)
        __builtin_trap(); // a value that was read always fits the limits of the writer
    const auto again = decode(*written);
    if (!again)
        __builtin_trap();
    const auto rewritten = encode(*again);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
}

} // namespace harvik::fuzz
