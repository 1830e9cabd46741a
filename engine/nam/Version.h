#pragma once

#include <memory>
#include <string>

namespace nam
{
struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Three dot-separated decimal numbers; a fourth part is ignored ("1.2.3.4" is 1.2.3). Throws
// std::invalid_argument "Invalid version string: " for a part without a number and
// "Negative version component: " for a negative one, std::out_of_range "Version string out of
// range: " for a number beyond int.
Version ParseVersion (const std::string& version);

enum VersionSupportLevel : int
{
    Unsupported = 0,
    Partial = 1,
    Full = 2,
};

// Says how well a model-format version is supported. Checkers run under the version registry's
// lock, so a checker must not call back into the version functions.
class IVersionSupportChecker
{
public:
    virtual ~IVersionSupportChecker() = default;
    virtual int GetSupportLevel (const std::string& version) const = 0;
};

// Full support for 0.5.0 up to and including 0.7.0, partial for later 0.7 patches, none for
// anything else, including any text that is not three groups of digits.
class CoreVersionSupportChecker : public IVersionSupportChecker
{
public:
    int GetSupportLevel (const std::string& version) const override;
};

// Appends a checker after the core checker and those registered before; throws
// std::invalid_argument "version support checker cannot be null" for an empty pointer.
void register_version_support_checker (std::shared_ptr<const IVersionSupportChecker> checker);

// The highest level any registered checker gives.
int is_version_supported (std::string version);

// Returns silently for full support, writes one warning line to the standard error stream for
// partial support, throws std::runtime_error "Model config is an unsupported version …" otherwise.
void verify_config_version (std::string version);
} // namespace nam
