#pragma once
// A set of named members as settings files keep it: the member names in brackets, joined by
// commas ("[akLeft,akTop]"), member i being bit i.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace harvik {

std::string setText(std::uint32_t bits, std::span<const std::string_view> names);

// The members named in the text, with or without the brackets (unknown names are skipped); a
// plain number is taken as the bits themselves, as earlier files wrote them. None for an empty
// text or a malformed number.
std::optional<std::uint32_t> setBits(std::string_view text,
                                     std::span<const std::string_view> names);

} // namespace harvik
