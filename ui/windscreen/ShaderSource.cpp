#include "windscreen/ShaderSource.h"

#include "ShaderData.h"

#include <cstring>

namespace kestruneamp::tallowby
{
namespace
{
constexpr std::string_view includeWord = "#include ";

std::string_view fileNameOf (std::string_view path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string_view::npos ? path : path.substr (slash + 1);
}

} // namespace

ShaderBytes findShaderResource (std::string_view path, std::span<const ShaderPath> table)
{
    for (const auto& entry : table)
    {
        if (path != entry.path)
            continue;

        const char* fileName = ShaderData::getNamedResourceOriginalFilename (entry.identifier);
        if (fileName == nullptr || fileNameOf (path) != fileName)
            return {};

        int size = 0;
        const char* data = ShaderData::getNamedResource (entry.identifier, size);
        if (data == nullptr || size <= 0)
            return {};
        return { data, static_cast<std::size_t> (size) };
    }
    return {};
}

ShaderBytes findShaderResource (std::string_view path)
{
    return findShaderResource (path, shaderPaths());
}

bool expandIncludes (std::string& output, const char* text, std::size_t size, const ShaderLoader& loader,
                     const ShaderSnippets& snippets, int depth)
{
    std::size_t start = 0;
    while (start < size)
    {
        const char* newline = static_cast<const char*> (std::memchr (text + start, '\n', size - start));
        const std::size_t end = newline != nullptr ? static_cast<std::size_t> (newline - text) + 1 : size;
        const std::string_view line (text + start, end - start);
        const std::string_view content = newline != nullptr ? line.substr (0, line.size() - 1) : line;
        start = end;

        if (content.size() < includeWord.size() || content.substr (0, includeWord.size()) != includeWord)
        {
            output.append (line);
            continue;
        }

        const auto rest = content.substr (includeWord.size());
        if (rest.size() < 3)
            return false;

        if (rest.front() == '<' && rest.back() == '>')
        {
            const auto name = rest.substr (1, rest.size() - 2);
            bool found = false;
            for (const auto& [snippetName, snippetText] : snippets)
            {
                if (snippetName == name)
                {
                    output.append (snippetText);
                    found = true;
                    break;
                }
            }
            if (! found)
                return false;
        }
        else if (rest.front() == '"' && rest.back() == '"' && loader)
        {
            const auto included = loader (rest.substr (1, rest.size() - 2));
            if (included.data == nullptr || included.size == 0 || depth > 7)
                return false;
            if (! expandIncludes (output, included.data, included.size, loader, snippets, depth + 1))
                return false;
        }
        else
        {
            return false;
        }
    }
    return true;
}

std::string loadShader (std::string_view path, const ShaderSnippets& snippets)
{
    const auto resource = findShaderResource (path);
    if (resource.size == 0)
        return {};

    std::string text;
    text.reserve (2 * resource.size);
    const ShaderLoader loader = [] (std::string_view included) { return findShaderResource (included); };
    if (! expandIncludes (text, resource.data, resource.size, loader, snippets, 0))
        return {};
    return text;
}
} // namespace kestruneamp::tallowby
