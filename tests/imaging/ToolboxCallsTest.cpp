// Handles, data references, importer lifetimes, CGImage objects and injected
// faults: the calls around decoding.
#include <png.h>

#include <cstring>

#include "CFURLInternal.h"
#include "ImagingTest.h"
#include "imaging/CGImageObject.h"

namespace {

// Follows a picture file through the calls around decoding: a URL becomes a data reference, which
// is a handle holding the path; the reference opens an importer; and the importer makes images.
// Each test also passes wrong input or checks who must release what. Handles, importers and images
// are counted across the process and ImagingTest's TearDown expects all three counts at zero, so
// every one made here has to be disposed of, closed or released before its test ends.
const TwoTone kPicture{8, 4, {10, 20, 30, 255}, {40, 50, 60, 255}};

TEST_F(ImagingTest, HandlesKeepTheirSizeAndAreCounted) {
  Handle empty = NewHandle(0);
  Handle block = NewHandle(300);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(block, nullptr);
  // A handle of size 0 still points to a block pointer that is not null, so a null handle means
  // failure and not emptiness.
  EXPECT_NE(*empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 0);
  EXPECT_EQ(GetHandleSize(block), 300);
  std::memset(*block, 0xAB, 300);
  EXPECT_EQ(CounterGet("handles"), 2);
  // A negative size makes no handle and adds nothing to the count: the two disposals below are
  // enough to bring it to zero.
  EXPECT_EQ(NewHandle(-1), nullptr);
  DisposeHandle(empty);
  DisposeHandle(block);
  DisposeHandle(nullptr);
  EXPECT_EQ(GetHandleSize(nullptr), 0);
}

// The caller owns the URL and must release it.
CFURLRef UrlFor(const std::string& path) {
  return host::URLCreateWithPOSIXPath(path.c_str(), false);
}

TEST_F(ImagingTest, DataReferenceHoldsThePath) {
  std::string path = scratch.path() + "/Splash.jpg";
  CFURLRef url = UrlFor(path);
  Handle dataRef = nullptr;
  OSType type = 0;
  ASSERT_EQ(QTNewDataReferenceFromCFURL(url, 0, &dataRef, &type), noErr);
  EXPECT_EQ(type, static_cast<OSType>(AliasDataHandlerSubType));
  // The size includes the closing NUL: a path of 20 characters makes a handle of 21 bytes.
  EXPECT_EQ(GetHandleSize(dataRef), static_cast<Size>(path.size() + 1));
  EXPECT_STREQ(*dataRef, path.c_str());
  DisposeHandle(dataRef);
  CFRelease(url);
}

TEST_F(ImagingTest, DataReferenceNeedsAFileUrl) {
  // Both results start with junk values, so the null and 0 below prove that a failing call clears
  // them. The pointer 1 is only compared and must not be followed.
  Handle dataRef = reinterpret_cast<Handle>(1);
  OSType type = 1;
  EXPECT_EQ(QTNewDataReferenceFromCFURL(nullptr, 0, &dataRef, &type), paramErr);
  EXPECT_EQ(dataRef, nullptr);
  EXPECT_EQ(type, 0u);
  CFStringRef notUrl = CFStringCreateWithCString(nullptr, "/tmp/x.jpg", kCFStringEncodingUTF8);
  // The cast gets a string past the compiler; the call must notice at run time that the object is
  // no URL, even though its text is a usable path.
  EXPECT_EQ(QTNewDataReferenceFromCFURL(reinterpret_cast<CFURLRef>(notUrl), 0, &dataRef, &type),
            paramErr);
  CFRelease(notUrl);
  CFURLRef url = UrlFor("/tmp/x.jpg");
  EXPECT_EQ(QTNewDataReferenceFromCFURL(url, 0, nullptr, &type), paramErr);
  CFRelease(url);
}

// A handle filled by hand, as a caller may make one.
Handle PathHandle(const std::string& bytes) {
  // The handle is exactly as long as the bytes, with no NUL added, so each case decides for itself
  // whether the path is terminated.
  Handle handle = NewHandle(static_cast<Size>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}

TEST_F(ImagingTest, ImporterChecksTheDataReference) {
  std::string path = scratch.Write("p.png", EncodePng(kPicture, {PNG_COLOR_TYPE_RGB, 8}));
  // A wrong type answers paramErr and wrong contents invalidDataRef. Valid contents are one
  // absolute path with a single NUL, as the last byte.
  struct Case {
    std::string bytes;
    OSType type;
    OSErr status;
  } cases[] = {
      {path + '\0', URLDataHandlerSubType, noErr},
      {path + '\0', AliasDataHandlerSubType, noErr},
      {path + '\0', 'hndl', paramErr},
      {path, AliasDataHandlerSubType, invalidDataRef},                            // no NUL
      {path + '\0' + "x" + '\0', AliasDataHandlerSubType, invalidDataRef},        // NUL inside
      {"p.png" + std::string(1, '\0'), AliasDataHandlerSubType, invalidDataRef},  // relative
      {"", AliasDataHandlerSubType, invalidDataRef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Handle dataRef = PathHandle(c.bytes);
    // Starting from a value that is not null shows that a refused call sets the importer to null.
    GraphicsImportComponent importer = reinterpret_cast<GraphicsImportComponent>(1);
    EXPECT_EQ(GetGraphicsImporterForDataRef(dataRef, c.type, &importer), c.status);
    EXPECT_EQ(importer != nullptr, c.status == noErr);
    if (importer != nullptr) {
      EXPECT_EQ(CloseComponent(importer), noErr);
    }
    DisposeHandle(dataRef);
  }
  EXPECT_EQ(GetGraphicsImporterForDataRef(nullptr, AliasDataHandlerSubType, nullptr), paramErr);
}

TEST_F(ImagingTest, ImporterMakesImagesUntilClosed) {
  std::string path = scratch.Write("p.png", EncodePng(kPicture, {PNG_COLOR_TYPE_RGB, 8}));
  Handle dataRef = PathHandle(path + '\0');
  GraphicsImportComponent importer = nullptr;
  ASSERT_EQ(GetGraphicsImporterForDataRef(dataRef, AliasDataHandlerSubType, &importer), noErr);
  EXPECT_EQ(CounterGet("components"), 1);

  CGImageRef first = nullptr;
  CGImageRef second = nullptr;
  ASSERT_EQ(GraphicsImportCreateCGImage(importer, &first, 0), noErr);
  // Every call makes a new image that the caller owns, even from the same importer, so two are
  // alive at once.
  ASSERT_EQ(GraphicsImportCreateCGImage(importer, &second, 1), noErr);
  EXPECT_NE(first, second);
  EXPECT_EQ(host::LiveObjectCount("CGImage"), 2);
  EXPECT_EQ(GraphicsImportCreateCGImage(importer, nullptr, 0), paramErr);

  EXPECT_EQ(CloseComponent(importer), noErr);
  // The importer is gone; its images are not.
  CGImageRef late = nullptr;
  // The stale reference is recognised after closing, so making an image or closing again answers
  // an error status.
  EXPECT_EQ(GraphicsImportCreateCGImage(importer, &late, 0), invalidComponentID);
  EXPECT_EQ(CloseComponent(importer), invalidComponentID);
  EXPECT_EQ(CloseComponent(nullptr), invalidComponentID);
  EXPECT_EQ(CGImageGetWidth(first), 8u);
  CFRelease(first);
  CGImageRelease(second);
  DisposeHandle(dataRef);
}

TEST_F(ImagingTest, ImagesAreCoreFoundationObjects) {
  ImportResult result =
      ImportFile(scratch.Write("p.jpg", EncodeJpeg(kPicture, JpegKind::Baseline)));
  ASSERT_EQ(result.status, noErr);
  CGImageRef image = result.image;
  EXPECT_EQ(CFGetTypeID(image), CGImageGetTypeID());
  // Retaining returns the same object with its count raised from 1 to 2. The first release leaves
  // one image alive, and the CFRelease ends it.
  EXPECT_EQ(CGImageRetain(image), image);
  EXPECT_EQ(CFGetRetainCount(image), 2);
  CGImageRelease(image);
  EXPECT_EQ(host::LiveObjectCount("CGImage"), 1);
  CFRelease(image);

  CGImageRelease(nullptr);
  EXPECT_EQ(CGImageRetain(nullptr), nullptr);
  EXPECT_EQ(CGImageGetWidth(nullptr), 0u);
  EXPECT_EQ(imaging::ImageRGBA(nullptr), nullptr);
}

TEST_F(ImagingTest, InjectedFaultsAnswerTheirStatusAndLeaveNothing) {
  std::string path = scratch.Write("p.jpg", EncodeJpeg(kPicture, JpegKind::Baseline));
  for (const char* call : {"QTNewDataReferenceFromCFURL", "GetGraphicsImporterForDataRef",
                           "GraphicsImportCreateCGImage", "NewHandle"}) {
    SCOPED_TRACE(call);
    // Only the next call of this name fails. The later the call comes in the import, the more has
    // already been made and must be given back; a leak in any round shows up only in TearDown,
    // after the whole loop.
    FaultInject(call, ioErr, 1);
    ImportResult result = ImportFile(path);
    // NewHandle answers no handle, which the data reference reports as memFullErr.
    EXPECT_EQ(result.status, std::strcmp(call, "NewHandle") == 0 ? memFullErr : ioErr);
    EXPECT_EQ(result.image, nullptr);
    // The fault was used up: the next import works.
    result = ImportFile(path);
    EXPECT_EQ(result.status, noErr);
    CGImageRelease(result.image);
  }
}

}  // namespace
