"""The graph view a KVX file keeps, as Python's json module reads it from the file's header.

kvx_view.py read FILE        prints left, right, top, bottom and pixels per day ('none' where absent)
kvx_view.py drop-span FILE   drops the right and bottom edges, as a file of an earlier version holds
                             only the scales
"""
import json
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
else:
    sys.exit('unknown command: ' + command)
