// Test support for the network tests: runs tests/support/promo_server.py on 127.0.0.1 for the
// length of a test, talks to its control paths, and drives the director's frames until a
// condition holds or a real-time bound passes. Header only, so any test binary can use it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/Transfers.h"
#include "support/ChildProcess.h"

#ifndef PROMO_SERVER_SCRIPT
#define PROMO_SERVER_SCRIPT TEST_FIXTURES_DIR "/../support/promo_server.py"
#endif

namespace testsupport {

// Runs frames of 1/30 s until `done` answers true, sleeping a little between frames while
// transfers are under way (as the headless host does). False when `seconds` of real time pass.
inline bool runFramesUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine::Director::instance().mainLoop(1.0 / 30);
        if (engine::net::transfersInFlight() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// In the background no frame runs; the host keeps the transfers going until none is left or
// `seconds` of real time pass.
inline void runTransfersInTheBackground(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (engine::net::transfersInFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        engine::Director::instance().runBackgroundHooks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs frames for `seconds` of real time, whatever happens.
inline void runFramesFor(double seconds) {
    runFramesUntil([] { return false; }, seconds);
}

class PromoServer {
public:
    PromoServer() = default;
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;
    ~PromoServer() { stop(); }

    // Starts the server in `mode`; false (with a message in error()) when it does not come up
    // within a few seconds.
    bool start(const std::string& mode = "normal", double lifetimeSeconds = 60) {
        std::string lifetime = std::to_string(lifetimeSeconds);
        int out = spawnReadingOutput(
            {"python3", "-u", PROMO_SERVER_SCRIPT, "--mode", mode, "--lifetime", lifetime}, &pid_);
        if (out < 0)
            return fail("cannot run python3");
        std::string line = readLine(out, 5000);
        close(out);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0)
            return fail("the server printed no port");
        return true;
    }

    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    int port() const { return port_; }
    const std::string& error() const { return error_; }
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Control requests, answered synchronously (outside the engine's client).
    bool setMode(const std::string& mode) { return control("/__mode?name=" + encode(mode)); }
    // Serves `text` as the rules text ("rules") or the exit list ("exit"); "{base}" in it
    // stands for url().
    bool setText(const std::string& name, const std::string& text) {
        return control("/__text?name=" + encode(name) + "&value=" + encode(text));
    }
    bool clearLog() { return control("/__clear"); }
    // The paths asked for so far, in order.
    std::vector<std::string> requestLog() {
        std::string body;
        std::vector<std::string> paths;
        if (!fetch("/__log", &body))
            return paths;
        std::size_t start = 0;
        while (start < body.size()) {
            std::size_t end = body.find('\n', start);
            if (end == std::string::npos)
                end = body.size();
            paths.push_back(body.substr(start, end - start));
            start = end + 1;
        }
        return paths;
    }
    int countRequests(const std::string& path) {
        int count = 0;
        for (const auto& entry : requestLog())
            count += entry == path;
        return count;
    }

private:
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    static std::string encode(const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }

    static std::string readLine(int fd, int timeoutMs) {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    bool control(const std::string& pathAndQuery) {
        std::string body;
        return fetch(pathAndQuery, &body) && body == "ok\n";
    }

    // A plain blocking HTTP/1.0 GET to the server, bounded by two-second socket time-outs.
    bool fetch(const std::string& pathAndQuery, std::string* body) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        timeval limit{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string reply;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            std::string request = "GET " + pathAndQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                ssize_t n;
                while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
                    reply.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(fd);
        std::size_t headerEnd = reply.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            return false;
        *body = reply.substr(headerEnd + 4);
        return reply.compare(0, 12, "HTTP/1.0 200") == 0 ||
               reply.compare(0, 12, "HTTP/1.1 200") == 0;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

}  // namespace testsupport
