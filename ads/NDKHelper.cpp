// Reply handlers and the value/JSON conversions of the message bridge.
#include "ads/NDKHelper.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "ads/SendMessageWithParams.h"
#include "engine/action/Instant.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"

// Keeps one program-wide list of named reply handlers and turns an incoming JSON reply into an
// action on the node registered for it. HandleMessage looks the name up, stores a banner height
// itself when the parameters carry one, and otherwise converts the parameters with
// GetObjectFromJson and hands them to the handler. GetJsonFromObject converts the other way. The
// list has no lock, so its users must stay on one thread.
std::vector<NDKCallbackNode> NDKHelper::selectorList;

void NDKHelper::AddSelector(const std::string& group, const std::string& name, NDKSelector selector,
                            engine::Node* target) {
    selectorList.emplace_back(group, name, std::move(selector), target);
}

// Pointers and indexes into the old list no longer hold after the swap. An action already started
// by HandleMessage still runs, because it carries its own copy of the selector.
void NDKHelper::RemoveSelectorsInGroup(const std::string& group) {
    std::vector<NDKCallbackNode> kept;
    for (auto& node : selectorList) {
        if (node.getGroup() != group)
            kept.push_back(node);
    }
    selectorList.swap(kept);
}

// Removing index 1 from A, B, C, D leaves A, D, C. Where two handlers share a name, this
// reordering can change which one answers. An index past the end is ignored.
void NDKHelper::RemoveAtIndex(std::size_t i) {
    if (i >= selectorList.size())
        return;
    if (i + 1 != selectorList.size())
        selectorList[i] = selectorList.back();
    selectorList.pop_back();
}

namespace {

// The leading decimal digits of `text` (with an optional sign), as the banner height; clamped
// to the int range so that a huge number cannot wrap round to a small or negative one.
int leadingInteger(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    // Without the clamp, 4294967297 would narrow to 1; here it gives 2147483647. Text with no
    // leading digits gives 0, and "50px" gives 50.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The banner height as the Java part sends it: a decimal string, or a plain JSON number.
int bannerHeight(json_t* bundle) {
    if (json_is_integer(bundle)) {
        return static_cast<int>(
            std::clamp<json_int_t>(json_integer_value(bundle), INT_MIN, INT_MAX));
    }
    // A value that is neither an integer nor a string, such as 50.5 or true, is read as empty text
    // and so gives 0.
    return leadingInteger(json_is_string(bundle) ? json_string_value(bundle) : "");
}

void storeBannerSize(json_t* bundle) {
    int h = bannerHeight(bundle);
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    store.setInt("adData", h);
    store.setBool("scaleY", true);
    engine::Director& director = engine::Director::instance();
    int deviceHeight =
        static_cast<int>(director.displayView()->scaleY() * director.winSize().height);
    engine::logDiagnosticFormat("ad size form java %f", static_cast<double>(h));
    engine::logDiagnosticFormat("device scene height %d", deviceHeight);
    engine::logDiagnosticFormat(
        "scale of scene %f", deviceHeight > 0 ? 1.0 - static_cast<double>(h) / deviceHeight : 0.0);
    SendMessageWithParams("hideAd", nullptr);
    engine::logDiagnostic("breaked here");
}

}  // namespace

void NDKHelper::HandleMessage(json_t* methodName, json_t* methodParams) {
    // A name that is not a string names no handler (it must not match one registered as "").
    if (!json_is_string(methodName))
        return;
    const char* name = json_string_value(methodName);
    const NDKCallbackNode* match = nullptr;
    for (const auto& node : selectorList) {
        // Groups are not compared, and the search ends at the first match: a later handler of the
        // same name is not tried even when this one's target has gone.
        if (node.getName() == name) {
            match = &node;
            break;
        }
    }
    if (!match)
        return;
    if (methodParams && json_is_object(methodParams)) {
        if (json_t* bundle = json_object_get(methodParams, "bundleid")) {
            storeBannerSize(bundle);
            return;
        }
    }
    engine::Node* target = match->getTarget();
    if (!target)
        return;  // the screen has gone
    // JSON null arrives as a non-null pointer, so the handler then gets a pointer to an empty
    // value; absent parameters give it a null pointer.
    bool hasParams = methodParams != nullptr;
    engine::Value data = hasParams ? GetObjectFromJson(methodParams) : engine::Value();
    NDKSelector selector = match->getSelector();
    engine::WeakRef<engine::Node> weakTarget(target);
    // The action may run after this method returns, so it holds copies of the selector and the
    // converted data: the list can change meanwhile, and receive() releases the JSON right after
    // this call.
    target->runAction(engine::CallFunc::create([selector, weakTarget, data, hasParams] {
        if (engine::Node* alive = weakTarget.get())
            selector(alive, hasParams ? &data : nullptr);
    }));
}

json_t* NDKHelper::GetJsonFromObject(const engine::Value& value) {
    using Type = engine::Value::Type;
    switch (value.type()) {
        case Type::Dict: {
            json_t* object = json_object();
            for (const auto& [key, item] : value.asDict()) {
                if (json_t* converted = GetJsonFromObject(item)) {
                    json_object_set_new(object, key.c_str(), converted);
                }
            }
            return object;
        }
        case Type::Array: {
            json_t* array = json_array();
            for (const auto& item : value.asArray()) {
                if (json_t* converted = GetJsonFromObject(item))
                    json_array_append_new(array, converted);
            }
            return array;
        }
        case Type::String:
            // The length is passed so that a zero byte inside the text does not end it. Text that
            // is not valid UTF-8 gives null and is left out by the cases above.
            return json_stringn(value.asString().data(), value.asString().size());
        default:
            return nullptr;
    }
}

engine::Value NDKHelper::GetObjectFromJson(json_t* json) {
    if (!json)
        return {};
    switch (json_typeof(json)) {
        case JSON_OBJECT: {
            engine::Value result;
            result.dict();
            const char* key = nullptr;
            json_t* item = nullptr;
            json_object_foreach(json, key, item) {
                engine::Value converted = GetObjectFromJson(item);
                if (!converted.isNull())
                    result.dict().set(key, std::move(converted));
            }
            return result;
        }
        case JSON_ARRAY: {
            engine::Value result;
            result.array();
            std::size_t index = 0;
            json_t* item = nullptr;
            json_array_foreach(json, index, item) {
                engine::Value converted = GetObjectFromJson(item);
                // Nulls leave no gap, so later items move up: in ["a", null, "b"], "b" ends at
                // index 1.
                if (!converted.isNull())
                    result.array().push_back(std::move(converted));
            }
            return result;
        }
        case JSON_STRING:
            return engine::Value(std::string(json_string_value(json), json_string_length(json)));
        case JSON_INTEGER:
            return engine::Value(std::to_string(json_integer_value(json)));
        case JSON_REAL: {
            // The stream's default precision is six significant digits, so 1234567.5 becomes
            // "1.23457e+06".
            std::ostringstream out;
            out << json_real_value(json);
            return engine::Value(out.str());
        }
        case JSON_TRUE:
            return engine::Value("1");
        case JSON_FALSE:
            return engine::Value("0");
        default:
            return {};
    }
}
