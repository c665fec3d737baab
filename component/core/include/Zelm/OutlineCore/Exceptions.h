#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <exception>
#include <string>

namespace zelm {

/// Base of every error the outline unit raises. The message is UTF-16 and keeps
/// every code unit it was given (item texts may hold unpaired surrogates);
/// what() gives a UTF-8 rendering of it for logs.
class ZELM_OUTLINECORE_EXPORT Exception : public std::exception {
public:
    explicit Exception(std::u16string message);

    /// The message exactly as formed, code unit for code unit.
    const std::u16string& Message() const noexcept { return message_; }

    /// The message as UTF-8; an unpaired surrogate becomes U+FFFD.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

/// A malformed outline found while the tree is rebuilt.
class ZELM_OUTLINECORE_EXPORT ETreeViewError : public Exception {
public:
    using Exception::Exception;
};

/// An edit the outline cannot take: a structure edit while the tree is
/// filtered, any edit of a tree left partial by a level error, a save of such
/// a tree, or a move of a node below itself.
class ZELM_OUTLINECORE_EXPORT EEditError : public Exception {
public:
    using Exception::Exception;
};

/// A file could not be opened, created, read or written.
class ZELM_OUTLINECORE_EXPORT EFileStreamError : public Exception {
public:
    using Exception::Exception;
};

/// The file to read could not be opened.
class ZELM_OUTLINECORE_EXPORT EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};

/// The file to write could not be created (or replaced).
class ZELM_OUTLINECORE_EXPORT EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};

/// Reading an opened file failed part way.
class ZELM_OUTLINECORE_EXPORT EFReadError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};

/// Writing the new content of a file failed (a full disk, a size limit, ...);
/// the file it was to replace is left as it was.
class ZELM_OUTLINECORE_EXPORT EFWriteError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};

} // namespace zelm
