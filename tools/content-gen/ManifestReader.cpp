// Manifest JSON loading and checked entry fields.
#include "tools/content-gen/ManifestReader.h"

#include <cmath>

namespace contentgen {

// Loads manifest JSON and hands out its fields with type and range checks. The list returned here
// is borrowed from the root, so the caller keeps that alive while EntryReader works on the
// entries. The typed reads go through one lookup that records the field's name, and finish
// compares the entry's keys with that record, so it belongs after the last read. Failures are
// added to the caller's error list and also mark the reader as failed.
json_t* loadManifestList(const std::filesystem::path& manifest, const char* listKey, JsonRef& root,
                         std::vector<std::string>& errors) {
    json_error_t error;
    // A key given twice in one object is a load error here; without the flag Jansson would
    // silently keep the last value.
    root.value = json_load_file(manifest.c_str(), JSON_REJECT_DUPLICATES, &error);
    if (!root.value) {
        errors.push_back(manifest.string() + ":" + std::to_string(error.line) + ": " + error.text);
        return nullptr;
    }
    // A root that is not an object and a missing key both leave null, which fails the array test
    // below and shares its message.
    json_t* list = json_is_object(root.value) ? json_object_get(root.value, listKey) : nullptr;
    if (!json_is_array(list)) {
        errors.push_back(manifest.string() + ": expected an object with an array \"" + listKey +
                         "\"");
        return nullptr;
    }
    return list;
}

json_t* EntryReader::field(const char* name) {
    known_.insert(name);
    return json_object_get(entry_, name);
}

// Tells presence apart from type: a JSON null counts as present here, while text() would report it
// as an error.
bool EntryReader::has(const char* name) {
    known_.insert(name);
    return json_object_get(entry_, name) != nullptr;
}

// Uses the location as it stands at the call, so errors raised before setWhere carry the entry
// number without the file name.
void EntryReader::error(const std::string& message) {
    errors_.push_back(where_ + ": " + message);
    failed_ = true;
}

// An empty result means either absent, with no error, or of the wrong type, with one. Callers that
// must tell these apart ask failed().
std::optional<std::string> EntryReader::text(const char* name) {
    json_t* value = field(name);
    if (!value)
        return std::nullopt;
    if (!json_is_string(value)) {
        error(std::string("\"") + name + "\" must be a string");
        return std::nullopt;
    }
    return std::string(json_string_value(value));
}

std::optional<double> EntryReader::number(const char* name) {
    json_t* value = field(name);
    if (!value)
        return std::nullopt;
    if (!json_is_number(value)) {
        error(std::string("\"") + name + "\" must be a number");
        return std::nullopt;
    }
    return json_number_value(value);
}

std::optional<std::pair<int, int>> EntryReader::size(const char* name, int largest) {
    json_t* value = field(name);
    if (!value)
        return std::nullopt;
    // Returns 0 for a bad side, which cannot clash with a good one since sides start at 1. The
    // range is checked in Jansson's wide integer type before narrowing, so a huge number cannot
    // wrap into range. 64.0 is refused, being a real in Jansson.
    auto side = [&](std::size_t i) -> int {
        json_t* item = json_array_get(value, i);
        if (!json_is_integer(item))
            return 0;
        json_int_t n = json_integer_value(item);
        return n >= 1 && n <= largest ? static_cast<int>(n) : 0;
    };
    if (!json_is_array(value) || json_array_size(value) != 2 || !side(0) || !side(1)) {
        error(std::string("\"") + name + "\" must be [width, height] in whole pixels from 1 to " +
              std::to_string(largest));
        return std::nullopt;
    }
    return std::pair{side(0), side(1)};
}

std::optional<std::vector<std::string>> EntryReader::texts(const char* name) {
    json_t* value = field(name);
    if (!value)
        return std::nullopt;
    std::vector<std::string> result;
    bool ok = json_is_array(value) && json_array_size(value) > 0;
    // Stops at the first item that is not a string; what was collected until then is discarded. An
    // empty array is refused as well.
    for (std::size_t i = 0; ok && i < json_array_size(value); ++i) {
        json_t* item = json_array_get(value, i);
        ok = json_is_string(item);
        if (ok)
            result.emplace_back(json_string_value(item));
    }
    if (!ok) {
        error(std::string("\"") + name + "\" must be a non-empty array of strings");
        return std::nullopt;
    }
    return result;
}

void EntryReader::finish() {
    const char* name;
    json_t* value;
    json_object_foreach(entry_, name, value) {
        if (!known_.count(name))
            error(std::string("unknown field \"") + name + "\"");
    }
}

std::string fileNameProblem(const std::string& file, const char* extension) {
    if (file.empty())
        return "the file name is empty";
    if (file.front() == '/' || file.find('\\') != std::string::npos)
        return "the file name must be a relative path with forward slashes";
    std::size_t start = 0;
    // Runs once more when start equals the size, so that the empty part after a trailing slash, as
    // in "ui/", is caught.
    while (start <= file.size()) {
        std::size_t end = file.find('/', start);
        if (end == std::string::npos)
            end = file.size();
        std::string part = file.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "the file name has an empty, \".\" or \"..\" part";
        start = end + 1;
    }
    std::string ext = extension;
    // The extension must match in case, so "play.PNG" fails for ".png", and a name that is the
    // extension alone is refused too.
    if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0)
        return "the file name must end in \"" + ext + "\"";
    return {};
}

}  // namespace contentgen
