#!/usr/bin/python3
"""Reads a JSON-form KVX file on stdin and prints the fields the save tests check, as JSON."""
import json
import sys

document = json.loads(sys.stdin.buffer.read().decode("utf-8"))
header, body = document["Header"], document["Body"]
print(json.dumps({
    "fefid": document["FEFID"],
    "encoding": header["EncodingFormat"],
    "revision": header["FileFormatRevision"],
    "dataFileID": header["DataFileID"],
    "originalRevision": body["OriginalFileFormatRevision"],
    "originalFileID": body["OriginalFileID"],
    "userName": body["UserName"],
    "serial": body["SerialNumber"],
    "samples": body["Channels"][0]["Samples"],
    "comments": [comment["Title"] for comment in body["Comments"]],
}))
