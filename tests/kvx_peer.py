#!/usr/bin/python3
"""Independent reading of KVX data files, used by the tests to check our writer and reader.

  kvx_peer.py json-check SALTHEX KEYHEX   stdin JSON-form file -> stdout a JSON summary
  kvx_peer.py xml-digest SALTHEX KEYHEX   stdin XML-form file  -> stdout the body digest as hex

The JSON form's digest covers the bytes from '"Body":' to the byte before the file's last; the
XML form's covers the Body element written with no layout, empty elements as <Name/>.
Keys are given in hexadecimal (cp1252 bytes).
"""
import hashlib
import hmac
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crypto_peer import pass_digest  # noqa: E402


def body_digest(salt, key, body):
    digest_key = pass_digest(salt, key.decode("cp1252"))
    return hmac.new(digest_key, body, hashlib.sha256).hexdigest().upper()


def json_check(salt, key, data):
    document = json.loads(data.decode("utf-8"))
    body = data[data.index(b'"Body":'):-1]
    channels = document["Body"]["Channels"]
    summary = {
        "fefid": document["FEFID"],
        "digest": body_digest(salt, key, body),
        "header_digest": document["Header"]["Digest"],
        "serial": document["Body"]["SerialNumber"],
        "owner": document["Body"]["OwnerName"],
        "samples": [len(channel["Samples"]) for channel in channels],
        "first_samples": [channel["Samples"][0] if channel["Samples"] else None for channel in channels],
        "comments": [comment["Title"] for comment in document["Body"]["Comments"]],
    }
    return json.dumps(summary, sort_keys=True).encode()


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def canonical(element):
    children = list(element)
    text = element.text or ""
    if not children and not text:
        return "<%s/>" % element.tag
    inner = "".join(canonical(child) for child in children) if children else escape(text)
    return "<%s>%s</%s>" % (element.tag, inner, element.tag)


def xml_digest(salt, key, data):
    body = ElementTree.fromstring(data).find("Body")
    return body_digest(salt, key, canonical(body).encode("utf-8")).encode()


def main():
    command, salt, key = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
    data = sys.stdin.buffer.read()
    if command == "json-check":
        result = json_check(salt, key, data)
    elif command == "xml-digest":
        result = xml_digest(salt, key, data)
    else:
        raise SystemExit("unknown command " + command)
    sys.stdout.buffer.write(result)


if __name__ == "__main__":
    main()
