"""Reads an .xls workbook with xlrd and prints what the tests check as JSON: every cell with its
type, value and number format, the defined names with their scope and area, and column widths."""
import json
import sys
import traceback

import xlrd

sys.excepthook = lambda *e: (traceback.print_exception(*e, file=sys.stdout), sys.exit(1))
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.row_len(r)):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        cells.append({
            "row": r + 1, "col": c + 1,
            "type": "text" if cell.ctype == xlrd.XL_CELL_TEXT else "number",
            "value": cell.value,
            "format": book.format_map[xf.format_key].format_str,
        })
names = []
for name in book.name_obj_list:
    sheetobj, rlo, rhi, clo, chi = name.area2d()
    names.append({"name": name.name, "scope": name.scope, "sheet": sheetobj.number,
                  "firstRow": rlo + 1, "lastRow": rhi, "firstCol": clo + 1, "lastCol": chi})
widths = {str(c + 1): info.width for c, info in sheet.colinfo_map.items()}
print(json.dumps({"sheets": book.nsheets, "sheetName": sheet.name, "cells": cells, "names": names,
           "widths": widths}))
