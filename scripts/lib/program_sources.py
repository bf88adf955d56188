"""What the program's sources say of its window and its reads, read from where
they write it, so that the scripts and tests that look for it never hold a
copy: the caption and the identifiers (resources/resource.h), the dialog
template's controls (resources/pelorin.rc), the outcomes' UTF-16 texts
(checksum/texts.h) and the size of the chunks it reads (checksum/file_digest.cpp)."""
import codecs
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))


def read(*path):
    with open(os.path.join(ROOT, *path), encoding='utf-8') as f:
        return f.read()


def caption():
    return re.search(r'^#define PELORIN_CAPTION "([^"]*)"$', read('resources', 'resource.h'), re.M).group(1)


def control_texts():
    """The texts of the template's controls, as the window shows them: an access key's & is not shown."""
    return [text.replace('&', '') for _, _, text, *_ in template_controls() if isinstance(text, str) and text]


def outcomes():
    """Each outcome's text, by the name checksum/texts.h gives it: INVALID_FILE_NAME, VALUES_DIFFER and so on."""
    return {name: codecs.decode(text, 'unicode_escape') for name, text in
            re.findall(r'^#define PELORIN_TEXT_(\w+) u"([^"]*)"', read('checksum', 'texts.h'), re.M)}


def chunk_size():
    """How many bytes the program asks for at a time, pausing after each."""
    return int(re.search(r'^const int kChunkSize = (\d+);$', read('checksum', 'file_digest.cpp'), re.M).group(1))


def identifiers():
    """The numbers resource.h gives its names (IDOK among them)."""
    return {name: int(number) for name, number in
            re.findall(r'^#define (ID\w+) (-?\d+)$', read('resources', 'resource.h'), re.M)}


# CONTROL TEXT, ID, CLASS, STYLE | STYLE, X, Y, WIDTH, HEIGHT: TEXT in quotes, or a bitmap's identifier.
CONTROL = re.compile(r'^\s*CONTROL (?:"([^"]*)"|(\w+)), (-?\w+), "(\w+)", ([\w |]+), (\d+), (\d+), (\d+), (\d+)$',
                     re.M)


def template_controls():
    """The template's controls in order: (id, class, text or bitmap number, x, y,
    width, height, the names of its styles), numbers by resource.h."""
    ids = identifiers()

    def number(name):
        return ids[name] if name in ids else int(name)
    return [(number(control_id), window_class, text if bitmap == '' else number(bitmap),
             int(x), int(y), int(width), int(height), [style.strip() for style in styles.split('|')])
            for text, bitmap, control_id, window_class, styles, x, y, width, height in
            CONTROL.findall(read('resources', 'pelorin.rc'))]
