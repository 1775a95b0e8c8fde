"""The graph view a KVX file keeps, as Python's json module reads it from the file's header.

kvx_view.py read FILE        prints left, right, top, bottom and pixels per day ('none' where absent)
kvx_view.py drop-span FILE   drops the right and bottom edges, as a file of an earlier version holds
                             only the scales
kvx_view.py set FILE NAME=NUMBER...
                             gives header fields new numbers (a file edited by hand), or moves a
                             time by days with NAME+=DAYS
"""
import json
import re
import sys

command, path = sys.argv[1], sys.argv[2]
if command == 'read':
    h = json.load(open(path, encoding='utf-8'))['Header']
    print(h['GraphLDSDateTimeAtLeft'], h.get('GraphLDSDateTimeAtRight', 'none'),
          h['GraphLoggedValueAtTop'], h.get('GraphLoggedValueAtBottom', 'none'),
          h['GraphPixelsPerDay'])
elif command == 'drop-span':
    lines = open(path, encoding='utf-8', newline='').read().split('\r\n')
    kept = [l for l in lines if 'GraphLDSDateTimeAtRight' not in l and 'GraphLoggedValueAtBottom' not in l]
    open(path, 'w', encoding='utf-8', newline='').write('\r\n'.join(kept))
elif command == 'set':
    text = open(path, encoding='utf-8', newline='').read()
    header = json.loads(text)['Header']
    for change in sys.argv[3:]:
        name, plus, number = re.fullmatch(r'(\w+)(\+?)=(.+)', change).groups()
        value = header[name] + float(number) if plus else float(number)
        text, count = re.subn(r'("' + name + r'"\s*:\s*)[^,\r\n}]+', lambda m: m.group(1) + repr(value), text, count=1)
        if count != 1:
            sys.exit('no field ' + name)
    open(path, 'w', encoding='utf-8', newline='').write(text)
else:
    sys.exit('unknown command: ' + command)
