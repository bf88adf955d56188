"""The program's texts, read from where its sources write them, so that the
scripts and tests that look for them never hold a copy: the caption
(resources/resource.h), the dialog template's controls (resources/pelorin.rc)
and the outcomes' UTF-16 texts (checksum/checksum.h)."""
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
    return [text.replace('&', '') for text in re.findall(r'^\s*CONTROL "([^"]+)"', read('resources', 'pelorin.rc'),
                                                         re.M)]


def outcomes():
    """Each outcome's text, by the name checksum.h gives it: INVALID_FILE_NAME, VALUES_DIFFER and so on."""
    return {name: codecs.decode(text, 'unicode_escape') for name, text in
            re.findall(r'^#define PELORIN_UTF16_(\w+) u"([^"]*)"', read('checksum', 'checksum.h'), re.M)}
