// A dynamic value: null, bool, integer, real, string, array or dictionary.
//
// The message bridge converts these to and from JSON; dictionaries keep their keys in the order
// they were inserted, so a message goes out with its parameters in the order the game set them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueArray = std::vector<Value>;

class ValueDict {
public:
    using Entry = std::pair<std::string, Value>;

    // Replaces the value under `key`, or appends a new entry at the end.
    void set(const std::string& key, Value value);
    // The value under `key`, or null when absent.
    const Value* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    bool erase(const std::string& key);
    std::size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    bool operator==(const ValueDict& o) const;

private:
    std::vector<Entry> entries_;
};

class Value {
public:
    enum class Type { Null, Bool, Int, Real, String, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(ValueArray a) : data_(std::move(a)) {}
    Value(ValueDict d) : data_(std::move(d)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInt() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Conversions answer a neutral value (false, 0, "", empty) for a value of another type.
    bool asBool() const;
    std::int64_t asInt() const;
    double asReal() const;
    const std::string& asString() const;
    const ValueArray& asArray() const;
    const ValueDict& asDict() const;
    ValueArray& array();  // turns the value into an array if it is not one
    ValueDict& dict();    // turns the value into a dictionary if it is not one

    bool operator==(const Value& o) const { return data_ == o.data_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueArray, ValueDict>
        data_;
};

// Defined here because they need Value to be complete.
inline std::size_t ValueDict::size() const {
    return entries_.size();
}
inline bool ValueDict::empty() const {
    return entries_.empty();
}
inline std::vector<ValueDict::Entry>::const_iterator ValueDict::begin() const {
    return entries_.begin();
}
inline std::vector<ValueDict::Entry>::const_iterator ValueDict::end() const {
    return entries_.end();
}

}  // namespace engine
