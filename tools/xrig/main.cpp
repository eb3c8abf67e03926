// xrig: writes the text X file of a jointed figure or a stage from its description.
//   xrig --output OUT.x DESCRIPTION.rig
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/xfile_document.h"
#include "rig_description.h"
#include "rig_geometry.h"
#include "x_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "xrig: %s\n", message.c_str());
    return 1;
}

// The written file must read back through the game's own loader.
bool CheckReadsBack(const std::string& text, std::string* error)
{
    dx::xfile::Document doc;
    if (!dx::xfile::ParseDocument(text.data(), text.size(), &doc, error))
        return false;
    for (const dx::xfile::FrameData& f : doc.frames)
        for (const dx::xfile::MeshData& m : f.meshes) {
            dx::BuiltMesh built;
            if (!dx::BuildMesh(m, dx::kMeshManaged, &built, error))
                return false;
        }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (input.empty() && a.rfind("--", 0) != 0)
            input = a;
        else
            return Fail("usage: xrig --output OUT.x DESCRIPTION.rig");
    }
    if (output.empty() || input.empty())
        return Fail("usage: xrig --output OUT.x DESCRIPTION.rig");

    std::ifstream in(input, std::ios::binary);
    if (!in)
        return Fail("cannot read " + input);
    std::stringstream buffer;
    buffer << in.rdbuf();

    xrig::Rig rig;
    std::string error;
    if (!xrig::ParseRig(buffer.str(), &rig, &error))
        return Fail(input + ": " + error);
    std::string name = std::filesystem::path(input).filename().string();
    std::string text = xrig::WriteX(rig, xrig::BuildGeometry(rig), name);
    if (!CheckReadsBack(text, &error))
        return Fail(input + ": the written file does not read back: " + error);

    std::filesystem::path out(output);
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::binary);
    file << text;
    if (!file.flush())
        return Fail("cannot write " + output);
    return 0;
}
