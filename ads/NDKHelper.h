// The receiving half of the message bridge: registered reply handlers, delivery of replies from
// the Java part, and the conversions between engine values and JSON.
#pragma once

#include <jansson.h>

#include <string>
#include <vector>

#include "ads/NDKCallbackNode.h"

class NDKHelper {
public:
    // Appends a handler; duplicates are allowed, the first match answers.
    static void AddSelector(const std::string& group, const std::string& name, NDKSelector selector,
                            engine::Node* target);
    // Removes every handler of `group`; the others stay in their order.
    static void RemoveSelectorsInGroup(const std::string& group);
    // Removes handler i by moving the last one into its place.
    static void RemoveAtIndex(std::size_t i);

    // Delivers one reply (either argument may be null). The banner-size reply (parameters with
    // "bundleid") stores the banner height; any other runs the first matching handler as a
    // one-step action on its target.
    static void HandleMessage(json_t* methodName, json_t* methodParams);

    // Engine value to JSON: dictionaries, arrays and strings; anything else is left out (null).
    // Returns a new reference.
    static json_t* GetJsonFromObject(const engine::Value& value);
    // JSON to engine value: numbers and booleans become their text; null becomes no value.
    static engine::Value GetObjectFromJson(json_t* json);

    static const std::vector<NDKCallbackNode>& selectors() { return selectorList; }

private:
    static std::vector<NDKCallbackNode> selectorList;
};
