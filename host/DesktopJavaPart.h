// The desktop stand-in for the app's Java part: it receives the game's messages and answers the
// way a device does — a banner height for a banner request, "onCloseReturn" a few seconds after
// an interstitial is shown, and "savePhoto" copying the captured picture into a gallery folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

struct DesktopJavaSettings {
    int bannerHeight = 100;  // pixels reported for the banner
    // When set, asked for the banner's pixels at each banner request instead (a page whose
    // height decides its banner's, as a phone's does).
    std::function<int()> measureBanner;
    double interstitialSeconds = 3;  // how long an interstitial "shows" before it is closed
    std::string galleryFolder;       // where saved photos go
    std::string writableFolder;      // where the game writes "GalleryImageName.png"
    bool answers = true;             // false in headless script mode: it answers nothing
};

class DesktopJavaPart {
public:
    explicit DesktopJavaPart(DesktopJavaSettings settings);
    ~DesktopJavaPart();

    // Installs itself as the engine's Java channel implementation.
    void attach();

    // Whether a banner is showing (the window draws a strip for it).
    bool bannerShown() const { return bannerShown_; }
    // The height last reported for the banner (before any request, the settings' height).
    int bannerHeight() const { return reportedBanner_; }
    // Photos saved so far (full paths).
    const std::vector<std::string>& savedPhotos() const { return saved_; }

    // Handles one message text; answers whether it was understood as a message.
    bool receive(const std::string& json);

private:
    void reply(const std::string& json, double delaySeconds);
    void savePhoto();

    DesktopJavaSettings settings_;
    bool bannerShown_ = false;
    bool bannerRequested_ = false;
    int reportedBanner_ = 0;
    std::vector<std::string> saved_;
    int pendingReplies_ = 0;
};

}  // namespace host
