/*
 * Runs a program as a child process and captures what it prints, decodes its PNG, and works out
 * the library's own pictures to compare with. RunDisplay first passes its arguments to the
 * keep-folder helpers, which do nothing unless ZYP_DISPLAY_KEEP_DICOM names a folder, then leaves
 * the run to RunProgram. For the expected side, BottomUp brings a test image into the library's
 * row order, Library holds the interfaces to call, and Canvas and DrawOnto turn the bottom-up
 * results back into top-down pixels laid out as ReadPng delivers them.
 */
#include "display_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace display_test {
namespace {

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The content decides, not the name: a DICOM file has a 128-byte preamble and then the letters
// DICM, so anything shorter than 132 bytes is refused.
bool IsDicomFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::string head = Slurp(path).substr(0, 132);
    return head.size() == 132 && head.compare(128, 4, "DICM") == 0;
}

// The keep folder: ZYP_DISPLAY_KEEP_DICOM, or empty.
std::filesystem::path KeepFolder()
{
    const char* keep = std::getenv("ZYP_DISPLAY_KEEP_DICOM");
    return keep == nullptr ? std::filesystem::path() : std::filesystem::path(keep);
}

// Copies a DICOM file into the keep folder under the running test's name and
// returns the copy's name there.
std::string KeepDicomFile(const std::filesystem::path& keep, const std::filesystem::path& file)
{
    // Counts over the whole process, so files kept by one test never share a name; another run of
    // the tests starts at 1 again and replaces the copies of the same names.
    static int kept = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? "outside-a-test" : std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would read as folders:
    // Cases/Pgm16.WindowsThenFlips/AutoWindowFlipped becomes
    // Cases.Pgm16.WindowsThenFlips.AutoWindowFlipped.
    std::replace(name.begin(), name.end(), '/', '.');
    name += '-';
    name += std::to_string(++kept);
    name += ".dcm";
    std::filesystem::copy_file(file, keep / name, std::filesystem::copy_options::overwrite_existing);
    return name;
}

// A run of zyp-display on a DICOM file, kept as NAME.run beside the input's
// copy NAME.dcm: every argument but the input, the output file and the
// library, one a line.
void KeepDisplayRun(const std::vector<std::string>& arguments)
{
    const std::filesystem::path keep = KeepFolder();
    if (keep.empty()) {
        return;
    }
    std::string input;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == "-o" || argument == "--output" || argument == "--library") && i + 1 < arguments.size()) {
            ++i;
        } else if (input.empty() && IsDicomFile(argument)) {
            input = KeepDicomFile(keep, argument);
        } else {
            rest.push_back(argument);
        }
    }
    if (input.empty()) {
        return;
    }
    std::ofstream run(keep / (input.substr(0, input.size() - 4) + ".run"));
    for (const std::string& argument : rest) {
        run << argument << "\n";
    }
}

}  // namespace

// Has to run before the folder is removed. An input RunDisplay has already kept is copied again
// under a later number, this time without a .run file.
void KeepDicomFiles(const std::filesystem::path& folder)
{
    const std::filesystem::path keep = KeepFolder();
    if (keep.empty() || folder.empty()) {
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (IsDicomFile(entry.path())) {
            KeepDicomFile(keep, entry.path());
        }
    }
}

// mkdtemp writes the folder's name over the six X in place, so it needs a writable,
// null-terminated copy of the pattern. On failure the test is marked failed and the path is empty,
// which KeepDicomFiles checks for.
std::filesystem::path ScratchFolder()
{
    const std::string pattern = (std::filesystem::temp_directory_path() / "zyp-display-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "no scratch folder";
        return {};
    }
    return std::filesystem::path(name.data());
}

RunResult RunDisplay(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    KeepDisplayRun(arguments);
    return RunProgram(ZYP_DISPLAY_PROGRAM, arguments, extraEnvironment);
}

// Output goes to files and not pipes, so the child cannot stall on a full pipe while the parent
// sits in waitpid. An exit code of 126 means the redirection failed, 127 that the program could
// not be started, and -1 that fork or waitpid failed.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment)
{
    const std::filesystem::path folder = ScratchFolder();
    const std::filesystem::path outFile = folder / "stdout";
    const std::filesystem::path errFile = folder / "stderr";

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            // The '=' belongs to the compared prefix: an entry for PATH= must not also drop
            // PATHS=. Each extra entry therefore needs one; without it the prefix is empty and
            // matches every variable.
            const std::string name = extra.substr(0, extra.find('=') + 1);
            replaced = replaced || text.rfind(name, 0) == 0;
        }
        if (!replaced) {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Filled only once environment is complete, because adding a string could move the others and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    RunResult result;
    const pid_t child = ::fork();
    if (child == 0) {
        // Between fork and execve the child makes system calls only; the strings and pointer
        // arrays were built before the fork. _exit skips the parent's exit handlers and unflushed
        // buffers, which the child holds copies of.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot run the program";
        return result;
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(outFile);
    result.err = Slurp(errFile);
    std::filesystem::remove_all(folder);
    return result;
}

bool ReadPng(const std::string& path, Png* png)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // The format has to be set before PNG_IMAGE_SIZE, which works from it: 64 x 48 takes 9216
    // bytes in colour and 3072 in grey.
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    png->width = static_cast<std::int32_t>(image.width);
    png->height = static_cast<std::int32_t>(image.height);
    png->channels = colour ? 3 : 1;
    png->data.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, png->data.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

void WriteBytes(const std::string& path, const std::string& header, const std::vector<unsigned char>& payload)
{
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
}

std::vector<unsigned char> BottomUp(const TestImage& image, bool planar)
{
    // Covers both colour and 16-bit samples: k runs over the channels in one case, over the low
    // and high byte in the other, and keeps their order. With planar it picks the plane, so planar
    // images need one byte a sample.
    const std::size_t pixelBytes = static_cast<std::size_t>(image.channels) * image.bytesPerSample;
    const std::size_t rowBytes = pixelBytes * image.width;
    std::vector<unsigned char> out(image.samples.size());
    const std::size_t plane = static_cast<std::size_t>(image.width) * image.height;
    for (std::int32_t r = 0; r < image.height; ++r) {
        const std::size_t to = static_cast<std::size_t>(image.height - 1 - r);
        for (std::int32_t c = 0; c < image.width; ++c) {
            for (std::size_t k = 0; k < pixelBytes; ++k) {
                const unsigned char value = image.samples[r * rowBytes + c * pixelBytes + k];
                if (planar) {
                    out[k * plane + to * image.width + c] = value;
                } else {
                    out[to * rowBytes + c * pixelBytes + k] = value;
                }
            }
        }
    }
    return out;
}

Library::Library(const CLSID& clsid)
{
    void* out = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), S_OK);
    auto* factory = static_cast<IClassFactory*>(out);
    if (factory == nullptr) {
        return;
    }
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    if (object == nullptr) {
        return;
    }
    auto query = [&](const IID& iid, auto** target) {
        EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(target)), S_OK);
    };
    query(ZYP_image::IID_IZoom, &zoom);
    query(ZYP_image::IID_IBicubicZoom, &bicubic);
    query(ZYP_image::IID_IRotate, &rotate);
    query(ZYP_image::IID_IWindowLevel, &windowLevel);
    query(ZYP_image::IID_IMagnifier, &magnifier);
    query(ZYP_image::IID_IFlipVertical, &flipVertical);
    query(ZYP_image::IID_IFlipHorizontal, &flipHorizontal);
}

Library::~Library()
{
    // Each non-null pointer owns one reference, from QueryInterface or, for object, from
    // CreateInstance; object goes last.
    IUnknown* held[] = {zoom, bicubic, rotate, windowLevel, magnifier, flipVertical, flipHorizontal, object};
    for (IUnknown* interface : held) {
        if (interface != nullptr) {
            interface->Release();
        }
    }
}

Picture Rotate(ZYP_image::IRotate* rotate, const Picture& picture, double angle)
{
    Picture turned;
    turned.channels = picture.channels;
    turned.planar = picture.planar;
    rotate->Initialize(picture.rect.left, picture.rect.top, picture.rect.right, picture.rect.bottom,
                       picture.Height(), picture.Width());
    EXPECT_TRUE(rotate->GetRotateRect(angle, &turned.rect));
    // A capacity only: the length Rotate returns decides what is kept. The max keeps a negative
    // size from turning into a huge unsigned one.
    const std::int32_t size = rotate->GetBufferSize(angle);
    turned.bytes.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
    const std::int32_t written = rotate->Rotate(picture.bytes.data(), turned.bytes.data(), angle);
    EXPECT_GT(written, 0);
    turned.bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    return turned;
}

Png Canvas(const Picture& picture, std::int32_t width, std::int32_t height, int channels)
{
    Png canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.channels = channels;
    canvas.data.assign(static_cast<std::size_t>(width) * height * channels, 0);
    DrawOnto(canvas, picture);
    return canvas;
}

// The display origin sits at canvas pixel (width / 2, height / 2). For a 64 x 48 picture centred
// on a canvas of that size, rect.bottom is 24, so memory row 0 lands on 24 - 1 - 0 + 24 = 47, the
// last row, and memory row 47 on 0.
void DrawOnto(Png& canvas, const Picture& picture)
{
    const std::size_t plane = static_cast<std::size_t>(picture.Width()) * picture.Height();
    for (std::int32_t r = 0; r < picture.Height(); ++r) {
        // Memory row r is display row bottom - 1 - r.
        const std::int32_t y = picture.rect.bottom - 1 - r + canvas.height / 2;
        for (std::int32_t c = 0; c < picture.Width(); ++c) {
            const std::int32_t x = picture.rect.left + c + canvas.width / 2;
            if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
                continue;
            }
            for (int k = 0; k < canvas.channels; ++k) {
                const int from = picture.channels == 1 ? 0 : k;
                const std::size_t pixel = static_cast<std::size_t>(r) * picture.Width() + c;
                canvas.data[(static_cast<std::size_t>(y) * canvas.width + x) * canvas.channels + k] =
                    picture.planar ? picture.bytes[from * plane + pixel]
                                   : picture.bytes[pixel * picture.channels + from];
            }
        }
    }
}

}  // namespace display_test
