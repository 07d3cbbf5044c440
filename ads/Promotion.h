// The promotion downloader: fetches the rules text and the exit list from the maker's promotion
// server, stores them, and downloads the three pictures they name into the writable folder,
// recording in stored flags which pictures are on disk. The cross-promotion panel and the exit
// dialog read those keys.
//
// Everything runs on the main thread; replies and download callbacks arrive inside the
// director's frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/PromotionRules.h"

namespace engine {
class Downloader;
class WebClient;
struct DownloadError;
struct WebResponse;
}  // namespace engine

class Promotion {
public:
    static constexpr const char* kRulesPath =
        "/pellacorn_extra/universal/start_universal_landscape.txt";
    static constexpr const char* kExitListPath = "/pellacorn_extra/universal/back_exit.xml";
    // Every request to the promotion server, the screens' own included: seconds to connect,
    // and seconds the whole transfer may take however slowly a server sends.
    static constexpr double kConnectTimeoutSeconds = 4;
    static constexpr double kTransferLimitSeconds = 20;

    // The single object of the game, created on first use and never destroyed.
    static Promotion* instance();
    static bool hasInstance();

    // The promotion server's address, e.g. "https://promo.example.com" (a setting of the host).
    // Empty, or anything but an http(s) address, means no server: nothing is requested and each
    // request that would have gone out fails at once, as without network.
    static void setServerAddress(const std::string& address);
    static const std::string& serverAddress();

    // The game uses instance(); tests make their own objects. Making one removes the temporary
    // files that downloads cut short by the end of an earlier run left in the writable folder.
    // Destroying one cancels its downloads and drops its pending replies without a callback.
    Promotion();
    ~Promotion();
    Promotion(const Promotion&) = delete;
    Promotion& operator=(const Promotion&) = delete;

    // Requests the texts that are still needed: the exit list unless the exit picture is on
    // disk, the rules text unless the promotion picture is on disk and downloads are under way.
    void callForLinks();

    // Each starts its picture's download, at most once per object; an address that is not an
    // http(s) address starts nothing.
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    // Downloads urls[i] into the writable folder as fileNames[i], one batch tagged `tag`.
    void downloadImageFromUrl(const std::vector<std::string>& urls,
                              const std::vector<std::string>& fileNames, const std::string& tag);

    // The downloader's callbacks. Each download is keyed by its tag, so a success or a failure
    // changes the flags of its own picture only. A downloaded file counts as a success only
    // when its header shows a PNG of at most 4096 x 4096 pixels; any other is removed, is a
    // content error, and fails like a download that went wrong.
    void successCallback(const std::string& url, const std::string& storagePath,
                         const std::string& tag);
    void errorCallback(const engine::DownloadError& error);
    void progressCallback(const std::string& tag, std::int64_t totalBytes,
                          std::int64_t downloadedBytes);

    // Reply to the exit-list request; `response` is null when none came.
    void onHttpRequestCompleted(engine::WebClient* client, const engine::WebResponse* response);
    // Reply to the rules request.
    void onHttpRequestCompleted2(engine::WebClient* client, const engine::WebResponse* response);

    std::unique_ptr<engine::Downloader> downloader;
    int finishedDownloads = 0;
    std::vector<std::string> exitFields;
    std::array<std::string, 4> exitIds;
    std::string exitImageUrl;
    std::vector<std::string> rulesFields;
    PromotionRules rules;  // the parsed rules values
    bool exitStarted = false;
    bool promoStarted = false;
    bool thumbStarted = false;

private:
    using ReplyHandler = void (Promotion::*)(engine::WebClient*, const engine::WebResponse*);
    void request(const char* path, ReplyHandler handler);
    // Clears what a failed download of the picture tagged `tag` leaves.
    void markFailed(const std::string& tag);

    // Pending web replies hold a weak reference to this, so a reply after destruction is dropped.
    std::shared_ptr<Promotion*> alive_;
};
