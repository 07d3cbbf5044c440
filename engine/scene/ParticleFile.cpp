// Reading particle files: JSON emitter settings, checked field by field.
#include "engine/scene/ParticleFile.h"

#include <jansson.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Turns particle JSON into ParticleSettings by way of a table that pairs each field name with a
// reader for its value. Loading fetches the text and hands it to the parser, which looks up each
// key of the object and lets its reader either store the value or append a problem. Problems are
// gathered over the whole object, so one failed parse can report several bad fields. Settings are
// returned when no problem was found; otherwise the partly filled copy is dropped and the joined
// message goes out through the error pointer.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// Reads one JSON value into the settings; appends a message to `problems` when it is bad.
using FieldReader = std::function<void(json_t*, ParticleSettings&, std::vector<std::string>&)>;

// The name must match the JSON key exactly, case included. A reader's messages start with a space
// because the parser puts the quoted key in front of them.
struct Field {
    const char* name;
    FieldReader read;
};

std::string quoted(const char* name) {
    return std::string("\"") + name + "\"";
}

std::string describeRange(float low, float high) {
    auto text = [](float v) {
        std::string s = std::to_string(v);
        // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and leaves as "0.5",
        // while 1 becomes "1." and then loses its point below. The point also stops the trimming,
        // so 10 does not shrink to 1.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    };
    if (high == kNoLimit)
        return "at least " + text(low);
    return "from " + text(low) + " to " + text(high);
}

// A JSON number as a finite float, or nullopt.
std::optional<float> finiteNumber(json_t* value) {
    if (!json_is_number(value))
        return std::nullopt;
    double d = json_number_value(value);
    auto f = static_cast<float>(d);
    // Tested after the narrowing, because a number such as 1e39 is finite as a double but does not
    // fit a float.
    if (!std::isfinite(f))
        return std::nullopt;
    return f;
}

// Both limits are inclusive. With the infinite defaults the range test cannot fail, since
// finiteNumber has already turned infinities away.
FieldReader number(float ParticleSettings::*member, float low = -kNoLimit, float high = kNoLimit) {
    // Captures by value, because the reader stays in the static table long after this call has
    // returned.
    return [=](json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
        std::optional<float> f = finiteNumber(value);
        if (!f) {
            problems.push_back(" must be a number");
            return;
        }
        if (*f < low || *f > high) {
            problems.push_back(" must be " + describeRange(low, high));
            return;
        }
        s.*member = *f;
    };
}

// `count` numbers from low to high, handed to `store` in order.
FieldReader numbers(std::size_t count, float low, float high,
                    std::function<void(ParticleSettings&, const float*)> store) {
    return [=](json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
        std::string expected = " must be an array of " + std::to_string(count) + " numbers";
        // Gravity has no lower limit and gets the bare text; a colour's message goes on with "from
        // 0 to 1", and sourceVariance's with "at least 0".
        if (low != -kNoLimit)
            expected += " " + describeRange(low, high);
        if (!json_is_array(value) || json_array_size(value) != count) {
            problems.push_back(expected);
            return;
        }
        // Room for four numbers, so count must not exceed 4; the callers here pass 2 and 4.
        float v[4] = {};
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<float> f = finiteNumber(json_array_get(value, i));
            if (!f || *f < low || *f > high) {
                problems.push_back(expected);
                return;
            }
            v[i] = *f;
        }
        // Reached once the whole array has passed, so a bad third number leaves the setting
        // untouched rather than half written.
        store(s, v);
    };
}

FieldReader pair(Vec2 ParticleSettings::*member, float low = -kNoLimit) {
    return numbers(2, low, kNoLimit, [member](ParticleSettings& s, const float* v) {
        s.*member = {v[0], v[1]};
    });
}

FieldReader color(Color4F ParticleSettings::*member) {
    return numbers(4, 0, 1, [member](ParticleSettings& s, const float* v) {
        s.*member = {v[0], v[1], v[2], v[3]};
    });
}

void readMaxParticles(json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
    std::optional<float> f = finiteNumber(value);
    // The range is checked before the cast to int below. 100.0 passes as a whole number, 2.5 does
    // not.
    if (!f || std::floor(*f) != *f || *f < 0 || *f > ParticleSettings::kMaxParticlesLimit) {
        problems.push_back(" must be a whole number from 0 to " +
                           std::to_string(ParticleSettings::kMaxParticlesLimit));
        return;
    }
    s.maxParticles = static_cast<int>(*f);
}

void readDuration(json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
    std::optional<float> f = finiteNumber(value);
    // -1 is the one negative value let through; -0.5 is refused, and 0 is accepted.
    if (!f || (*f < 0 && *f != -1)) {
        problems.push_back(" must be -1 (endless) or a number of seconds from 0");
        return;
    }
    s.duration = *f;
}

void readPicture(json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
    if (!json_is_string(value)) {
        problems.push_back(" must be a string");
        return;
    }
    // Copies the characters, which belong to the JSON tree and go away when the parser releases
    // it.
    s.picture = json_string_value(value);
}

void readPositionType(json_t* value, ParticleSettings& s, std::vector<std::string>& problems) {
    std::string text = json_is_string(value) ? json_string_value(value) : "";
    if (text == "free") {
        s.positionType = ParticlePositionType::Free;
    } else if (text == "relative") {
        s.positionType = ParticlePositionType::Relative;
    } else {
        problems.push_back(" must be \"free\" or \"relative\"");
    }
}

const std::vector<Field>& fields() {
    using S = ParticleSettings;
    // Built on the first call and kept for the rest of the run, so the pointers findField returns
    // stay valid. A new setting needs a row here, or its key is reported as unknown.
    static const std::vector<Field> table = {
        {"maxParticles", readMaxParticles},
        {"emissionRate", number(&S::emissionRate, 0)},
        {"duration", readDuration},
        {"life", number(&S::life, 0)},
        {"lifeVariance", number(&S::lifeVariance, 0)},
        {"angle", number(&S::angle)},
        {"angleVariance", number(&S::angleVariance, 0)},
        {"speed", number(&S::speed)},
        {"speedVariance", number(&S::speedVariance, 0)},
        {"gravity", pair(&S::gravity)},
        {"startSize", number(&S::startSize, 0)},
        {"startSizeVariance", number(&S::startSizeVariance, 0)},
        {"endSize", number(&S::endSize, 0)},
        {"endSizeVariance", number(&S::endSizeVariance, 0)},
        {"startColor", color(&S::startColor)},
        {"startColorVariance", color(&S::startColorVariance)},
        {"endColor", color(&S::endColor)},
        {"endColorVariance", color(&S::endColorVariance)},
        {"sourceVariance", pair(&S::sourceVariance, 0)},
        {"picture", readPicture},
        {"positionType", readPositionType},
    };
    return table;
}

const Field* findField(const char* name) {
    for (const Field& f : fields()) {
        if (std::string_view(f.name) == name)
            return &f;
    }
    return nullptr;
}

void fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
}

}  // namespace

ParticleSettings ParticleSettings::empty() {
    ParticleSettings s;
    s.maxParticles = 0;
    s.emissionRate = 0;
    // The default of -1 would keep the emitter active for ever; with 0 its first update ends the
    // emission.
    s.duration = 0;
    return s;
}

std::optional<ParticleSettings> parseParticleSettings(const std::string& text,
                                                      const std::string& fileName,
                                                      std::string* error) {
    json_error_t parseError;
    // A repeated key fails here as a parse error instead of the later value silently winning. The
    // returned root is owned by this function and must be released on each path out.
    json_t* root = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &parseError);
    if (!root) {
        fail(error, fileName + ":" + std::to_string(parseError.line) + ": " + parseError.text);
        return std::nullopt;
    }
    // Jansson's default flags already refuse a bare number or string at the top level, so what
    // this catches is an array.
    if (!json_is_object(root)) {
        json_decref(root);
        fail(error, fileName + ": the top level must be an object of emitter settings");
        return std::nullopt;
    }

    ParticleSettings settings;
    std::vector<std::string> problems;
    const char* key;
    json_t* value;
    json_object_foreach(root, key, value) {
        const Field* field = findField(key);
        if (!field) {
            problems.push_back("unknown field " + quoted(key));
            continue;
        }
        std::vector<std::string> fieldProblems;
        field->read(value, settings, fieldProblems);
        for (const std::string& p : fieldProblems)
            problems.push_back(quoted(key) + p);
    }
    // The keys and values seen in the loop belong to root, so it is released after the last of
    // them has been read; the problems hold their own copies.
    json_decref(root);

    if (!problems.empty()) {
        std::string message = fileName + ": ";
        // Two bad fields in fire.plist give: fire.plist: "life" must be at least 0; unknown field
        // "sped".
        for (std::size_t i = 0; i < problems.size(); ++i)
            message += (i ? "; " : "") + problems[i];
        fail(error, message);
        return std::nullopt;
    }
    return settings;
}

std::optional<ParticleSettings> loadParticleSettings(const std::string& name, std::string* error) {
    std::optional<std::string> text = FileUtils::instance().readText(name);
    if (!text) {
        fail(error, name + " not found");
        return std::nullopt;
    }
    return parseParticleSettings(*text, name, error);
}

}  // namespace engine
