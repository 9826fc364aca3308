#pragma once
// A small JSON writer for the --json output of the commands: keys in the order written,
// strings escaped, doubles with full precision.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::cli {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(double number);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(std::uint64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(unsigned number) { return value(static_cast<std::uint64_t>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();

    const std::string& text() const { return out_; }

private:
    void separate();
    std::string out_;
    // Per open container: whether something was written in it yet.
    std::vector<bool> hasItem_;
    bool afterKey_ = false;
};

} // namespace harvik::cli
