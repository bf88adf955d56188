# cmake -DFILE=<path> -P write-digests.cmake
# Writes <path>.md5 and <path>.sha256 beside the file, in the format that
# md5sum -c and sha256sum -c check in that folder.
get_filename_component(name "${FILE}" NAME)
foreach(algorithm MD5 SHA256)
    file(${algorithm} "${FILE}" digest)
    string(TOLOWER ${algorithm} extension)
    file(WRITE "${FILE}.${extension}" "${digest}  ${name}\n")
endforeach()
