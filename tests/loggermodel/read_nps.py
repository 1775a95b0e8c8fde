"""Prints the root name and every key element of a parameter-set file as key=text lines."""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print("root=" + root.tag)
for element in root:
    print(element.tag + "=" + (element.text or ""))
