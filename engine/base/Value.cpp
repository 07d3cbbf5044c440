// The dynamic value type and its ordered dictionary.
#include "engine/base/Value.h"

#include <algorithm>

namespace engine {

// Stores dictionary entries in a plain vector searched from the front, which keeps insertion order
// at the cost of linear lookups. Values read through the as-methods never change, while array()
// and dict() may replace what is held.
void ValueDict::set(const std::string& key, Value value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

const Value* ValueDict::find(const std::string& key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key)
            return &entry.second;
    }
    // A pointer returned by find lasts only until set or erase moves the entries.
    return nullptr;
}

bool ValueDict::erase(const std::string& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.first == key; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

bool ValueDict::operator==(const ValueDict& o) const {
    // Order counts here: the same pairs inserted in another order compare unequal.
    return entries_ == o.entries_;
}

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&data_))
        return *b;
    return false;
}

std::int64_t Value::asInt() const {
    if (auto* i = std::get_if<std::int64_t>(&data_))
        return *i;
    // The cast drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. A bool is not
    // converted: true gives 0.
    if (auto* d = std::get_if<double>(&data_))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double Value::asReal() const {
    if (auto* d = std::get_if<double>(&data_))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&data_))
        return static_cast<double>(*i);
    return 0;
}

const std::string& Value::asString() const {
    // Static, because the caller gets a reference that must outlive this call.
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&data_))
        return *s;
    return empty;
}

const ValueArray& Value::asArray() const {
    static const ValueArray empty;
    if (auto* a = std::get_if<ValueArray>(&data_))
        return *a;
    return empty;
}

const ValueDict& Value::asDict() const {
    static const ValueDict empty;
    if (auto* d = std::get_if<ValueDict>(&data_))
        return *d;
    return empty;
}

ValueArray& Value::array() {
    // Any other content is discarded, so a string becomes an empty array.
    if (!isArray())
        data_ = ValueArray{};
    return std::get<ValueArray>(data_);
}

ValueDict& Value::dict() {
    if (!isDict())
        data_ = ValueDict{};
    return std::get<ValueDict>(data_);
}

}  // namespace engine
