"""Lists a zip archive with an independent reader: one line per entry, name TAB content (UTF-8,
newlines shown as \\n)."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    if archive.testzip() is not None:
        sys.exit(2)
    for info in archive.infolist():
        text = archive.read(info).decode("utf-8", "replace")
        print(info.filename + "\t" + text.replace("\r", "\\r").replace("\n", "\\n"))
