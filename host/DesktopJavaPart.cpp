// What the desktop does with the game's messages to the Java part.
#include "host/DesktopJavaPart.h"

#include <filesystem>

#include "ads/NativeEntry.h"
#include "ads/SendMessageWithParams.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/JavaChannel.h"

namespace host {

namespace fs = std::filesystem;

// The settings are moved into the member first, since it is declared before the banner height; the
// height is then read from the member, because the parameter has already been emptied.
DesktopJavaPart::DesktopJavaPart(DesktopJavaSettings settings)
    : settings_(std::move(settings)), reportedBanner_(settings_.bannerHeight) {}

// Waiting replies are scheduled under this object, and the channel's function holds a pointer to
// it, so both must go before the object does.
DesktopJavaPart::~DesktopJavaPart() {
    engine::Director::instance().scheduler().unscheduleAllForTarget(this);
    engine::JavaChannel::instance().setImplementation(nullptr);
}

void DesktopJavaPart::attach() {
    engine::JavaChannel::instance().setImplementation(
        [this](const std::string& className, const std::string& method, const std::string&,
               const std::string& argument) {
            // False tells the channel that there is no such method. A call that matches answers
            // true even when receive cannot read the message, as its result is not passed on.
            if (className != kJavaHelperClass || method != kJavaReceiveMethod) {
                engine::logLine("desktop java part: no method " + className + "." + method);
                return false;
            }
            receive(argument);
            return true;
        });
}

// A message with a readable name counts as understood even if no branch below handles it.
bool DesktopJavaPart::receive(const std::string& json) {
    std::string name = MessageName(json);
    if (name.empty())
        return false;

    if (name == "loadAdMobBanner") {
        bannerRequested_ = true;
        bannerShown_ = true;
        // The height is settled once per request and kept, so the strip drawn and the number
        // reported agree. With the default settings the reply carries "100" in its "bundleid"
        // field.
        reportedBanner_ =
            settings_.measureBanner ? settings_.measureBanner() : settings_.bannerHeight;
        reply(
            "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":"
            "{\"bundleid\":\"" +
                std::to_string(reportedBanner_) + "\"}}",
            0.5);
    } else if (name == "showAd") {
        // Without an earlier banner request this shows nothing; after a "hideAd" it brings the
        // banner back.
        bannerShown_ = bannerRequested_;
    } else if (name == "hideAd") {
        bannerShown_ = false;
    } else if (name == "requestAdMobInterstitial") {
        reply("{\"calling_method_name\":\"returnFromAD\"}", 0.2);
    } else if (name == "loadAdMobInterstitial") {
        reply("{\"calling_method_name\":\"onCloseReturn\"}", settings_.interstitialSeconds);
    } else if (name == "savePhoto") {
        savePhoto();
    }
    return true;
}

void DesktopJavaPart::reply(const std::string& json, double delaySeconds) {
    if (!settings_.answers)
        return;
    // Each reply gets its own key, "reply0", "reply1" and so on, so two waiting at once do not
    // share a scheduler entry.
    std::string key = "reply" + std::to_string(pendingReplies_++);
    // No repeats: the reply is delivered once, after the delay. The text is copied into the
    // function because the caller's string is gone by then.
    engine::Director::instance().scheduler().schedule(
        this, key,
        [json](float) {
            Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(json.c_str());
        },
        0, 0, static_cast<float>(delaySeconds));
}

void DesktopJavaPart::savePhoto() {
    if (!settings_.answers)
        return;
    fs::path source = fs::path(settings_.writableFolder) / "GalleryImageName.png";
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        engine::logLine("desktop java part: no photo to save at " + source.string());
        return;
    }
    // A failure here is not reported on its own; it shows up as the copy's error below.
    fs::create_directories(settings_.galleryFolder, ec);
    // A unique name: the first free "photo-N.png".
    for (int n = 1; n < 100000; ++n) {
        // With photo-1 and photo-2 present, the third round finds photo-3 free. A failed copy ends
        // the search as well and does not try the next number.
        fs::path target =
            fs::path(settings_.galleryFolder) / ("photo-" + std::to_string(n) + ".png");
        if (fs::exists(target, ec))
            continue;
        fs::copy_file(source, target, ec);
        if (ec) {
            engine::logLine("desktop java part: could not save the photo: " + ec.message());
        } else {
            saved_.push_back(target.string());
            engine::logLine("desktop java part: photo saved to " + target.string());
        }
        return;
    }
}

}  // namespace host
