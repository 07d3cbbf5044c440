// The promotion downloader: the two text requests, their replies, and the three picture
// downloads with their stored flags.
#include "ads/Promotion.h"

#include <cstdio>

#include "ads/PromotionExitList.h"
#include "ads/PromotionLinks.h"
#include "engine/base/ContentError.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/PngReader.h"
#include "engine/io/TextureCache.h"
#include "engine/net/Downloader.h"
#include "engine/net/WebAddress.h"
#include "engine/net/WebClient.h"

namespace {

// Fetches two texts from the promotion server, parses them for picture addresses, downloads those
// pictures and records the outcome in the key-value store. callForLinks sends the requests, each
// reply handler stores and parses its text and starts pictures through startPicture, and the
// downloader's callbacks then set or clear the flag of the picture named by the tag. The stored
// flags decide what the next callForLinks asks for, even in a later run. The server address must
// be set before callForLinks; until then each text request fails at once.
const char* const kRequestTag = "Get Response";
const char* const kNull = "NULL";

// One row of the pictures table.
struct Picture {
    const char* fileName;
    const char* tag;
    // Written when the download starts, so a stored path alone does not show that the file is
    // there; doneKey tells that.
    const char* pathKey;
    const char* doneKey;
};
constexpr Picture kExitPicture{"exitImage.png", "exitLoader", "exitImagePath",
                               "downloadExitImageComplete"};
constexpr Picture kPromoPicture{"adImage.png", "promotionLoader", "adImagePath",
                                "downloadAdImageComplete"};
constexpr Picture kThumbPicture{"newImage.png", "thumbLoader", "newImagePath",
                                "downloadThumbImageComplete"};

std::string& serverAddressSetting() {
    static std::string address;
    return address;
}

engine::KeyValueStore& store() {
    return engine::KeyValueStore::instance();
}

bool isGoodReply(const engine::WebResponse* response) {
    return response && response->succeeded && response->statusCode == 200;
}

// Starts `picture`'s download once per object, from a web address only.
void startPicture(Promotion& promotion, bool& started, const std::string& url,
                  const Picture& picture) {
    if (started)
        return;
    if (!engine::net::isWebUrl(url)) {
        engine::logFormat("promotion: not downloading %s from a bad address", picture.fileName);
        return;
    }
    // Set only after the address check, so a bad address still leaves room for a later good one. A
    // failed download does not reset it, so this object makes no second attempt.
    started = true;
    // Cleared before the transfer begins: a run that ends halfway leaves it false, so the flag
    // does not vouch for an older or partial file.
    store().setBool(picture.doneKey, false);
    store().setString(picture.pathKey,
                      engine::FileUtils::instance().writablePath() + picture.fileName);
    promotion.downloadImageFromUrl({url}, {picture.fileName}, picture.tag);
}

Promotion* sharedPromotion = nullptr;

}  // namespace

Promotion* Promotion::instance() {
    if (!sharedPromotion)
        sharedPromotion = new Promotion;
    return sharedPromotion;
}

bool Promotion::hasInstance() {
    return sharedPromotion != nullptr;
}

void Promotion::setServerAddress(const std::string& address) {
    std::string trimmed = address;
    // The request paths begin with a slash, so all trailing ones are cut here to leave just one
    // between address and path.
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    if (!trimmed.empty() && !engine::net::isWebUrl(trimmed)) {
        engine::logFormat("promotion: ignoring server address that is not http(s): %s",
                          address.c_str());
        trimmed.clear();
    }
    serverAddressSetting() = trimmed;
}

const std::string& Promotion::serverAddress() {
    return serverAddressSetting();
}

Promotion::Promotion()
    : downloader(std::make_unique<engine::Downloader>()),
      alive_(std::make_shared<Promotion*>(this)) {
    // The callbacks may hold a bare this because the downloader is a member and goes with the
    // object. Web requests use the shared client, which can outlive the object, and so go through
    // alive_ instead.
    downloader->onSuccess = [this](const std::string& url, const std::string& storagePath,
                                   const std::string& tag) {
        successCallback(url, storagePath, tag);
    };
    downloader->onError = [this](const engine::DownloadError& error) { errorCallback(error); };
    downloader->onProgress = [this](const std::string& tag, std::int64_t total,
                                    std::int64_t downloaded) {
        progressCallback(tag, total, downloaded);
    };
    // Transfers cut short by the end of an earlier run leave their temporary files behind.
    const std::string& folder = engine::FileUtils::instance().writablePath();
    if (!folder.empty())
        engine::Downloader::removeLeftoverFiles(folder);
}

Promotion::~Promotion() {
    // An object made directly, as tests do, must leave the shared pointer alone.
    if (sharedPromotion == this)
        sharedPromotion = nullptr;
}

void Promotion::request(const char* path, ReplyHandler handler) {
    const std::string& server = serverAddress();
    if (server.empty()) {
        // No server is the same as no network: the reply fails.
        (this->*handler)(nullptr, nullptr);
        return;
    }
    engine::WebClient* client = &engine::WebClient::instance();
    client->setConnectTimeout(kConnectTimeoutSeconds);
    client->setTotalTimeout(kTransferLimitSeconds);
    std::weak_ptr<Promotion*> weak = alive_;
    client->get(server + path, kRequestTag,
                [weak, client, handler](const engine::WebResponse& response) {
                    // alive_ dies with the object, so lock() fails for a reply that comes
                    // afterwards and the handler is not called.
                    if (auto self = weak.lock())
                        ((*self)->*handler)(client, &response);
                });
}

void Promotion::callForLinks() {
    if (!store().boolForKey("downloadExitImageComplete", false))
        request(kExitListPath, &Promotion::onHttpRequestCompleted);
    // If the exit list was needed and there is no server, its handler has already run and cleared
    // "laodingImages", so this test passes too and the rules request fails in the same call. Even
    // with the promotion picture done, the rules are fetched again while that flag is false.
    if (!(store().boolForKey("downloadAdImageComplete", false) &&
          store().boolForKey("laodingImages", false)))
        request(kRulesPath, &Promotion::onHttpRequestCompleted2);
}

void Promotion::onHttpRequestCompleted(engine::WebClient*, const engine::WebResponse* response) {
    if (!isGoodReply(response)) {
        if (response)
            engine::logFormat("promotion: exit list not loaded: %s", response->error.c_str());
        store().setBool("laodingImages", false);
        return;
    }
    // Stored before the download starts, because a failed download puts "NULL" back under this
    // key. storedExitIds() parses the same text again for the exit dialog.
    store().setString("rulesExitMetaResponce", response->body);
    ExitList list = parseExitList(store().stringForKey("rulesExitMetaResponce", kNull));
    exitFields = std::move(list.fields);
    exitIds = std::move(list.ids);
    exitImageUrl = std::move(list.imageUrl);
    downLoadImageExit();
}

void Promotion::onHttpRequestCompleted2(engine::WebClient*, const engine::WebResponse* response) {
    if (!isGoodReply(response)) {
        if (response)
            engine::logFormat("promotion: rules text not loaded: %s", response->error.c_str());
        store().setBool("laodingImages", false);
        return;
    }
    store().setString("rulesMetaResponce", response->body);
    // Each good reply replaces the parsed values, but a picture already started is not started
    // again, even under a new address.
    rules = parseRulesText(store().stringForKey("rulesMetaResponce", kNull));
    rulesFields = rules.fields;
    // A number that does not parse leaves the stored value as it was.
    if (rules.useCase)
        store().setInt("useCase", *rules.useCase);
    if (rules.load)
        store().setInt("load", *rules.load);
    if (rules.show)
        store().setInt("show", *rules.show);
    if (!rules.thumbUrl.empty())
        downLoadImageThumb();
    if (!rules.promoUrl.empty())
        downLoadImagePro();
}

void Promotion::downLoadImageExit() {
    startPicture(*this, exitStarted, exitImageUrl, kExitPicture);
}

void Promotion::downLoadImagePro() {
    startPicture(*this, promoStarted, rules.promoUrl, kPromoPicture);
}

void Promotion::downLoadImageThumb() {
    startPicture(*this, thumbStarted, rules.thumbUrl, kThumbPicture);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& urls,
                                     const std::vector<std::string>& fileNames,
                                     const std::string& tag) {
    // Neither download callback clears this flag; a failed text request does.
    store().setBool("laodingImages", true);
    const std::string folder = engine::FileUtils::instance().writablePath();
    std::vector<engine::DownloadUnit> units;
    // The pairs end with the shorter list: three addresses with two names give two downloads.
    for (std::size_t i = 0; i < urls.size() && i < fileNames.size(); ++i)
        units.push_back({urls[i], folder + fileNames[i], tag});
    downloader->setConnectionTimeout(kConnectTimeoutSeconds);
    downloader->setTotalTimeout(kTransferLimitSeconds);
    downloader->downloadBatch(units, tag);
}

void Promotion::successCallback(const std::string&, const std::string& storagePath,
                                const std::string& tag) {
    // Failed downloads count too. The count is raised before the file is checked, and markFailed
    // leaves it alone, so a rejected file counts once.
    ++finishedDownloads;
    // A picture decoded from the file this download replaced is stale.
    engine::TextureCache::instance().removeTextureForName(storagePath);
    // The pictures are PNG files of a bounded size; anything else (an HTML page from a captive
    // portal, another format, a PNG too large to decode) is refused by its header, and a PNG
    // whose body does not decode to its end (corrupt, cut short, impossible chunk lengths) by
    // reading it whole. Either is a failed download.
    std::string problem = engine::checkWholePng(storagePath);
    if (!problem.empty()) {
        engine::reportContentError("download", tag + ": " + problem);
        // The stored path still names this file, so it is deleted to keep a reader of that key
        // from loading a broken picture.
        std::remove(storagePath.c_str());
        markFailed(tag);
        return;
    }
    for (const Picture* picture : {&kExitPicture, &kPromoPicture, &kThumbPicture}) {
        if (tag == picture->tag)
            store().setBool(picture->doneKey, true);
    }
}

void Promotion::errorCallback(const engine::DownloadError& error) {
    ++finishedDownloads;
    engine::logFormat("promotion: %s not downloaded: %s", error.identifier.c_str(),
                      error.message.c_str());
    markFailed(error.identifier);
}

void Promotion::markFailed(const std::string& tag) {
    // The failed download is told by its own tag, so one picture's failure never clears
    // another picture's flag.
    if (tag == kExitPicture.tag) {
        // The false flag makes the next callForLinks request the list again; until then "NULL"
        // stands in place of the ids whose picture is not there.
        store().setString("rulesExitMetaResponce", kNull);
        store().setBool(kExitPicture.doneKey, false);
    } else if (tag == kPromoPicture.tag) {
        // Only the stored text is reset; the parsed rules and the stored "useCase", "load" and
        // "show" numbers stay.
        store().setString("rulesMetaResponce", kNull);
        store().setBool(kPromoPicture.doneKey, false);
    } else if (tag == kThumbPicture.tag) {
        // The rules text is kept here, since it also belongs to the promotion picture, which may
        // have arrived intact.
        store().setBool(kThumbPicture.doneKey, false);
    }
}

void Promotion::progressCallback(const std::string&, std::int64_t, std::int64_t) {}
