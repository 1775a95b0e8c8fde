"""Local web store for the web senders' tests.

Prints "PORT <n>" once listening on 127.0.0.1, then serves until stdin closes. Users: "ann" with
the password "pässword" (its SHA-1 over the cp1252 bytes). Every request is appended as one JSON
line to <out>/requests.jsonl (method, page, query pairs in order, body as base64); files saved
go to <out>/store/<path>.

--salt-status N      reply N to generatesalt.asp instead of 200
--save-reply TEXT    reply to savefile.asp (default "OK saved")
--transaction-reply TEXT   reply to transaction.asp (default "OK")

listfolder.asp lists <out>/store/<folder> ("Folder,<name>/" and "File,<utc>,<size>,<name>" lines),
or replies <out>/listing.txt when that file exists. getfile.asp replies <out>/any-file for a path
the store does not hold, when that file exists.
"""
import argparse
import base64
import datetime
import hashlib
import json
import os
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

USERS = {"ann": "p\u00e4ssword"}


def digest(text):
    return base64.b64encode(hashlib.sha1(text.encode("cp1252")).digest()).decode()


def url_safe(text):
    return text.replace("+", "-").replace("/", "_").replace("=", "*")


class Store:
    def __init__(self, args):
        self.args = args
        self.salt_count = 0
        self.salt = ""
        self.lock = threading.Lock()

    def log(self, record):
        with self.lock, open(os.path.join(self.args.out, "requests.jsonl"), "a") as f:
            f.write(json.dumps(record) + "\n")


def comma_item(text):
    """An item of a comma text: quoted when it holds a blank, a comma or a quote."""
    if any(c in text for c in ' ,"'):
        return '"%s"' % text.replace('"', '""')
    return text


def listing(out, folder):
    fixed = os.path.join(out, "listing.txt")
    if os.path.isfile(fixed):
        with open(fixed, "rb") as f:
            return f.read()
    root = os.path.join(out, "store", folder.strip("/"))
    lines = ["listing of " + folder]
    for entry in sorted(os.listdir(root)) if os.path.isdir(root) else []:
        path = os.path.join(root, entry)
        if os.path.isdir(path):
            lines.append("Folder,%s" % comma_item(entry + "/"))
        else:
            stamp = datetime.datetime.fromtimestamp(os.path.getmtime(path), datetime.timezone.utc)
            lines.append("File,%s,%d,%s" % (stamp.strftime("%Y-%m-%dT%H:%M:%S"), os.path.getsize(path),
                                            comma_item(entry)))
    return "\r\n".join(lines) + "\r\n"


def make_handler(store):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, status, body):
            data = body if isinstance(body, bytes) else body.encode()
            self.send_response(status)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def authorised(self, pairs):
            values = dict(pairs)
            password = USERS.get(values.get("User", ""))
            if password is None:
                return False
            expected = url_safe(digest(digest(password) + store.salt))
            return values.get("Auth") == expected

        def handle_request(self, method):
            page, _, query = self.path.partition("?")
            pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, encoding="cp1252")
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length) if length else b""
            store.log({"method": method, "page": page, "query": query, "pairs": pairs,
                       "body": base64.b64encode(body).decode()})
            name = page.rsplit("/", 1)[-1]
            if name == "generatesalt.asp":
                if store.args.salt_status != 200:
                    return self.reply(store.args.salt_status, "no salt")
                store.salt_count += 1
                store.salt = "salt%d+/=" % store.salt_count
                return self.reply(200, store.salt)
            if not self.authorised(pairs):
                return self.reply(200, "ERR authentication")
            values = dict(pairs)
            if name == "savefile.asp":
                target = os.path.join(store.args.out, "store", values["File"])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(body)
                return self.reply(200, store.args.save_reply)
            if name == "getfile.asp":
                target = os.path.join(store.args.out, "store", values["File"].lstrip("/"))
                if not os.path.isfile(target):
                    target = os.path.join(store.args.out, "any-file")
                if not os.path.isfile(target):
                    return self.reply(404, "missing")
                with open(target, "rb") as f:
                    return self.reply(200, f.read())
            if name == "listfolder.asp":
                return self.reply(200, listing(store.args.out, values.get("Folder", "")))
            if name == "transaction.asp":
                return self.reply(200, store.args.transaction_reply)
            return self.reply(404, "unknown page")

        def do_GET(self):
            self.handle_request("GET")

        def do_POST(self):
            self.handle_request("POST")

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--salt-status", type=int, default=200)
    parser.add_argument("--save-reply", default="OK saved")
    parser.add_argument("--transaction-reply", default="OK")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(Store(args)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
