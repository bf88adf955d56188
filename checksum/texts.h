// The texts the window shows for the operations' outcomes, in UTF-16, which
// reads right whatever the system's code page for non-Unicode programs is.
// They stand here, once, and not in a string table of pelorin.rc: the
// operations are standard C++, built and tested natively too, where no
// resource can be loaded. The scripts and tests that look for them read them
// here (scripts/lib/program_sources.py).
#ifndef PELORIN_CHECKSUM_TEXTS_H
#define PELORIN_CHECKSUM_TEXTS_H

// 文件名无效
#define PELORIN_TEXT_INVALID_FILE_NAME u"\u6587\u4EF6\u540D\u65E0\u6548"
// 读取文件失败
#define PELORIN_TEXT_READ_FAILED u"\u8BFB\u53D6\u6587\u4EF6\u5931\u8D25"
// MD5 校验值与参照值相同！
#define PELORIN_TEXT_VALUES_MATCH u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u76F8\u540C\uFF01"
// MD5 校验值与参照值不同！
#define PELORIN_TEXT_VALUES_DIFFER u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u4E0D\u540C\uFF01"

#endif
