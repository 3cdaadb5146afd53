#pragma once
// A local HTTPS server for the web-service tests: python3's http.server behind ssl, with a fresh
// certificate for "localhost" made by openssl in the test's own folder. Replies are scripted per
// path (status, body, content type, or no answer at all) and every request is recorded. Programs
// run from argument vectors, never through a shell. Nothing leaves the machine: the server listens
// on 127.0.0.1 only. Needs Qt Core (the request log is JSON lines).

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/RunTool.h"

extern char** environ;

namespace fwtest {

struct RecordedRequest {
    QString method;
    QString path;  // with its query
    QString contentType;
    QByteArray body;
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json");
    bool hang = false;  // accept the request and never answer (for 20 s)
};

class LocalHttpsServer {
public:
    // `folder` must exist; the certificate, the script and the log go there.
    explicit LocalHttpsServer(std::string folder) : folder_(std::move(folder)) {}
    ~LocalHttpsServer() { stop(); }
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    // Makes the certificates and starts the server; "" on success, else why not.
    std::string start() {
        if (!MakeCertificate(folder_ + "/cert.pem", folder_ + "/key.pem", "localhost")) {
            return "openssl could not make the server certificate";
        }
        if (!MakeCertificate(folder_ + "/other.pem", folder_ + "/other-key.pem", "localhost")) {
            return "openssl could not make the second certificate";
        }
        {
            std::ofstream script(folder_ + "/server.py");
            script << kScript;
        }
        writeRoutes();
        std::filesystem::remove(folder_ + "/port");
        std::vector<std::string> args{"python3", folder_ + "/server.py", folder_};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = folder_ + "/server.err";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = 0;
            return "python3 could not be started";
        }
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(folder_ + "/port");
            int port = 0;
            if (in >> port && port > 0) {
                port_ = port;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "the server did not start";
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

    int port() const { return port_; }
    // "localhost:<port>", the host the certificate names.
    QString host() const { return QStringLiteral("localhost:%1").arg(port_); }
    QString url(const QString& path) const { return QStringLiteral("https://") + host() + path; }
    // The CA file that trusts this server, and one that does not.
    std::string caFile() const { return folder_ + "/cert.pem"; }
    std::string otherCaFile() const { return folder_ + "/other.pem"; }

    // Scripts the reply of a path (without its query); unknown paths answer 404.
    void setReply(const QString& path, const ScriptedReply& reply) {
        std::lock_guard<std::mutex> hold(lock_);
        routes_[path] = reply;
        writeRoutes();
    }

    QList<RecordedRequest> requests() const {
        QList<RecordedRequest> out;
        QFile file(QString::fromStdString(folder_ + "/requests.log"));
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.isEmpty()) {
                continue;
            }
            out.append({object.value(QStringLiteral("method")).toString(), object.value(QStringLiteral("path")).toString(),
                        object.value(QStringLiteral("ctype")).toString(),
                        QByteArray::fromBase64(object.value(QStringLiteral("body")).toString().toLatin1())});
        }
        return out;
    }

    // An elliptic-curve key: made in a millisecond, where an RSA key takes a good part of a second and
    // the suites make dozens.
    static bool MakeCertificate(const std::string& cert, const std::string& key, const std::string& name) {
        return RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + name, "-addext",
                        "subjectAltName=DNS:" + name});
    }

private:
    void writeRoutes() {
        QJsonObject routes;
        for (const auto& [path, reply] : routes_) {
            routes.insert(path, QJsonObject{{QStringLiteral("status"), reply.status},
                                            {QStringLiteral("body"), QString::fromLatin1(reply.body.toBase64())},
                                            {QStringLiteral("ctype"), reply.contentType},
                                            {QStringLiteral("hang"), reply.hang}});
        }
        const std::string path = folder_ + "/routes.json";
        QFile file(QString::fromStdString(path + ".tmp"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(routes).toJson());
            file.close();
            std::filesystem::rename(path + ".tmp", path);
        }
    }

    static constexpr const char* kScript = R"PY(
import base64, json, os, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
folder = sys.argv[1]
lock = threading.Lock()

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        with lock:
            with open(os.path.join(folder, "requests.log"), "a") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "ctype": self.headers.get("Content-Type") or "",
                                      "body": base64.b64encode(body).decode()}) + "\n")
            with open(os.path.join(folder, "routes.json")) as f:
                routes = json.load(f)
        route = routes.get(self.path.split("?")[0])
        if route is None:
            route = {"status": 404, "body": base64.b64encode(b"not here").decode(), "ctype": "text/plain", "hang": False}
        if route.get("hang"):
            time.sleep(20)
            return
        data = base64.b64decode(route["body"])
        self.send_response(route["status"])
        self.send_header("Content-Type", route["ctype"])
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    do_GET = handle_any
    do_POST = handle_any

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)PY";

    std::string folder_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::mutex lock_;
    std::map<QString, ScriptedReply> routes_;
};

}  // namespace fwtest
