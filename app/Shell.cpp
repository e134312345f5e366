#include "app/Shell.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/CollectionSequenceDecoder.h"
#include "app/RootMenu.h"
#include "app/VarnSplashScreen.h"
#include "codex/Archive.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/LocalFolder.h"
#include "collections/X256Edit.h"
#include "core/CharMap.h"
#include "core/FolderChoice.h"
#include "core/GameFolder.h"
#include "core/LargeHeap.h"
#include "core/Log.h"
#include "core/MemoryReserve.h"
#include "core/Prefs.h"
#include "imageui/FileChooser.h"
#include "modelui/ModelEditors.h"
#include "modelui/ModelImportCommands.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/VarnGL.h"
#include "tagdata/XmlDefinitions.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/SequenceNameCache.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TagStructEdit.h"
#include "terrainui/DtexEdit.h"
#include "toolkit/EventQueue.h"
#include "toolkit/FontDrawing.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/MessageLogWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace {

FILE* g_log = nullptr;

// Unattended runs (tests) set VARN_TEST_QUIT_AFTER=N: after N passes of the
// main loop a quit is requested and the quit question answered "Quit".
int g_quitAfterPasses = -1;

// The browser's open command and model import open tags through this.
void OpenTagInEditor(Tag* tag) { OpenTagEditor(tag); }

// Creates or empties the log file. Opened without waiting, and kept only
// when it is a regular file: a named pipe there must not stall the start.
FILE* OpenLogFile(const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags == -1 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

[[noreturn]] void FatalExit(const char* title, const char* text, int code) {
  OsFatalMessage(title, text);
  std::exit(code);
}

}  // namespace

void ShellIdleStep() {
  PollLocalFolder(0);
  if (g_quitAfterPasses > 0 && --g_quitAfterPasses == 0) {
    SetMessageBoxAnswerHook([](const MessageBoxRequest& r) { return r.title == "Really Quit Varn?" ? 0 : -1; });
    PostQuitEvent();
  }
}

void LogLine(const char* format, ...) {
  if (!g_log) {
    g_log = OpenLogFile(kShellLogFile);
    if (!g_log) FatalExit("FATAL ERROR", "Couldn't open varn_log.txt for writing. Press OK to quit.", -1);
  }
  va_list ap;
  va_start(ap, format);
  std::vfprintf(g_log, format, ap);
  va_end(ap);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

// A channel's warning or error as one line of the log file.
static void LogWarningToLogFile(LogLevel level, const std::string& channel, const std::string& text) {
  if (level < kLogWarning) return;
  std::string line = text;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  LogLine("[%s] %s", channel.c_str(), line.c_str());
}

void SetPreferenceDefaults() {
  SetPrefString("VyrmPath", ".");
  SetPrefInt("ShowSplash", 1);
  // Vertical sync is on unless the preferences turn it off.
  SetPrefInt("UseVSync", 1);
  SetPrefInt("UseFullscreen", 0);
}

StartWindowSize ResolveStartWindowSize() {
  int32_t w = 0, h = 0;
  if (GetPrefInt("OsWindowSizeX", &w) && GetPrefInt("OsWindowSizeY", &h)) {
    return StartWindowSize{std::clamp(w, 640, 16384), std::clamp(h, 480, 16384)};
  }
  return StartWindowSize{1024, 768};
}

StartWindowSize FitToWorkArea(StartWindowSize size, int areaWidth, int areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0) return size;
  return StartWindowSize{std::min(size.width, areaWidth), std::min(size.height, areaHeight)};
}

bool SplashWanted(int* storeAfter) {
  int32_t value = 0;
  *storeAfter = -1;
  if (!GetPrefInt("ShowSplash", &value) || value < 1) return false;
  if (value == 1) *storeAfter = 0;
  return true;
}

void LoadGameFolderArchives() {
  LoadArchivesIn(GetTagsFolder());
  LoadArchivesIn(GetPluginsFolder());
}

void IndexGameFolder() {
  LoadGameFolderArchives();
  SetLocalFolder(GetLocalFolder());
  ApplyDefaultWorkingSet();
}

void InitCodex() {
  UnloadCodex();
  CloseArchiveBrowser();
  ConnectArchiveBrowser(1);
  IndexGameFolder();
  OpenArchiveBrowser();
}

// The lower layers' folder choices go through the program's chooser, with
// the kind's title and remembered folder.
static bool ChooseShellFolder(const char* title, std::string* path, int kind) {
  return ChooseFolder(title, path, nullptr, kind, nullptr);
}

void RegisterEditors() {
  // The structure editor first: every library's own editors replace it for
  // their groups.
  RegisterStructEditors();
  RegisterTagEditors();
  RegisterTerrainEditors();
  RegisterCollectionEditors();
  RegisterModelEditors();
  SetTagEditorOpener(OpenTagInEditor);
  SetImportedModelOpener(OpenTagInEditor);
  SetFolderChooser(ChooseShellFolder);
  SetCollectionDecoder(DecodeCollectionSequences);
}

int RunVarn() {
  // A file-size limit makes a write fail with EFBIG, which a save reports,
  // instead of killing the program with every unsaved edit.
  std::signal(SIGXFSZ, SIG_IGN);
  LogLine("In main");
  // The heap is reserved in large pages up front, as varn-codex does: most
  // of what indexing a game folder costs beyond its reads is the first touch
  // of the index's memory. (OLE and the console are Windows'.)
  ReserveLargeHeap(size_t(64) << 20);
  // Given back when memory runs out, so that the user can still save.
  TakeMemoryReserve();
  LogLine("OsSpecificInit Passed");

  SetPreferenceDefaults();
  // The reader's warning (something in place of the file that cannot be
  // read) goes to the log file, as the channels' warnings do later.
  LogSink before = SetLogSink(LogWarningToLogFile);
  LoadPrefs();
  SetLogSink(std::move(before));
  int32_t vsync = 1, fullscreen = 0;
  GetPrefInt("UseVSync", &vsync);
  GetPrefInt("UseFullscreen", &fullscreen);
  StartWindowSize size = ResolveStartWindowSize();
  const StartWindowSize stored = size;
  LogLine("ReadPrefs Passed");

  OsInit();
  LogLine("OsInit Passed");
  // A stored size larger than the screen would put the window's boxes (the
  // quit box among them) out of reach.
  int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
  if (OsGetWorkArea(&areaX, &areaY, &areaW, &areaH)) size = FitToWorkArea(size, areaW, areaH);
  if (!OsSetWindow(size.width, size.height, "Varn", fullscreen, vsync)) {
    LogLine("FATAL: OsSetWindow failed; quitting.");
    // The window system's own reason follows (no display, say).
    std::string text = "The window could not be opened; quitting.";
    if (const std::string why = OsWindowError(); !why.empty()) {
      LogLine("%s", why.c_str());
      text += "\n" + why;
    }
    OsFatalMessage("Error", text.c_str());
    OsTerminate();
    return 1;
  }
  LogLine("OsSetWindow Passed");
  VarnGL_Init();
  LogLine("VarnGL_Init Passed");

  // The window icon is set when the window opens; a window that does not fit
  // the work area opens maximised.
  if (areaW > 0 && areaH > 0 && (areaW <= stored.width || areaH <= stored.height)) {
    OsMaximizeWindow();
  }
  LogLine("Window Adjustment OK");

  DetermineSwapChainLength();
  LogLine("DetermineSwapChainLength Passed");

  glEnable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  BitmapFont* font = LoadBitmapFont("res/tessel.varnfont");
  if (!font) {
    OsTerminate();
    FatalExit("Error", "The 'res' folder could not be found (improper installation?); quitting.", 1);
  }
  LogLine("Font loaded");
  // Without the file the built-in character table stays in force.
  LoadCharMap("charmap");

  SetDefaultFont(font);
  // Ends the process with -1 when the texture pack cannot be loaded.
  SkinPainter* skin = new SkinPainter("res/texturepack");
  SetSkinPainter(skin);
  SetPartialRedraw(true);
  SetPumpFunction(RunIdleStep);
  SetIdleHook(ShellIdleStep);
  SetQuitConfirmation(AskQuit);
  InitWindowSystem();
  ResizeScreen(size.width, size.height);
  ConnectPlatformInput();
  // From here on the log channels show in the Log Viewer; their warnings
  // and errors (a skipped archive or tag file) go to the log file as well.
  InstallMessageLogSink();
  LogSink viewer = SetLogSink(nullptr);
  SetLogSink([viewer](LogLevel level, const std::string& channel, const std::string& text) {
    if (viewer) viewer(level, channel, text);
    LogWarningToLogFile(level, channel, text);
  });
  GetRootMenu();
  LogLine("Window System Initialized");

  LoadXmlDefinitions("res");
  RegisterEditors();
  LogLine("XML Editors Initialized");
  InitCodex();
  LogLine("Codex Initialized");
  // The browser exists already: this raises and focuses it.
  OpenArchiveBrowser();
  LogLine("Archive Browser Opened");
  LogLine("Entering main loop...");

  SuspendWindowSystem(false);
  int storeAfter = -1;
  if (SplashWanted(&storeAfter)) {
    ShowStartupSplash();
    if (storeAfter >= 0) SetPrefInt("ShowSplash", storeAfter);
  }
  // Counted in the main loop only, so that the splash runs its whole time.
  if (const char* quitAfter = std::getenv("VARN_TEST_QUIT_AFTER")) g_quitAfterPasses = std::atoi(quitAfter);
  RunEventLoop();

  LogLine("Shutting down...");
  CloseArchiveBrowser();
  ConnectArchiveBrowser(0);
  ShutdownWindowSystem();
  SetLogSink(nullptr);
  // The editors are gone; the collections they shared go before the tags.
  DestroySequenceCache();
  SetIdleHook(nullptr);
  BitmapFont::destroy(font);
  SetDefaultFont(nullptr);
  SetSkinPainter(nullptr);
  delete skin;
  UnloadCodex();
  UnloadXmlDefinitions();
  OsTerminate();
  if (const OpResult saved = SavePrefs(); !saved) {
    // No window is left to show it: the log and standard error keep it.
    LogLine("Couldn't write the preferences: %s", saved.message().c_str());
    std::fprintf(stderr, "Couldn't write the preferences: %s\n", saved.message().c_str());
  }
  LogLine("Graceful shutdown complete");
  return 0;
}
