#include "platform/glfw/GlfwKeys.h"

#include <GLFW/glfw3.h>

#include "platform/KeyCode.h"
#include "platform/PlatformEvent.h"

int KeyCodeFromGlfw(int key) {
  // Printable keys arrive as their ASCII character: GLFW's own codes (US
  // positions, letters upper case, 32-96) or a lower-case letter from the
  // user's layout. GLFW has no key codes from 97 to 160, so these cannot
  // clash; 123-126 are refused since they would read as folded key codes.
  if (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) return key;
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F15) return kKeyF1 + (key - GLFW_KEY_F1);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return kKeyPad0 + (key - GLFW_KEY_KP_0);
  switch (key) {
    case GLFW_KEY_ESCAPE: return kKeyEscape;
    case GLFW_KEY_ENTER: return kKeyEnter;
    case GLFW_KEY_TAB: return kKeyTab;
    case GLFW_KEY_BACKSPACE: return kKeyBackspace;
    case GLFW_KEY_INSERT: return kKeyInsert;
    case GLFW_KEY_DELETE: return kKeyDelete;
    case GLFW_KEY_RIGHT: return kKeyRight;
    case GLFW_KEY_LEFT: return kKeyLeft;
    case GLFW_KEY_DOWN: return kKeyDown;
    case GLFW_KEY_UP: return kKeyUp;
    case GLFW_KEY_PAGE_UP: return kKeyPageUp;
    case GLFW_KEY_PAGE_DOWN: return kKeyPageDown;
    case GLFW_KEY_HOME: return kKeyHome;
    case GLFW_KEY_END: return kKeyEnd;
    case GLFW_KEY_KP_DECIMAL: return kKeyPadDecimal;
    case GLFW_KEY_KP_DIVIDE: return kKeyPadDivide;
    case GLFW_KEY_KP_MULTIPLY: return kKeyPadMultiply;
    case GLFW_KEY_KP_SUBTRACT: return kKeyPadSubtract;
    case GLFW_KEY_KP_ADD: return kKeyPadAdd;
    case GLFW_KEY_KP_ENTER: return kKeyPadEnter;
    case GLFW_KEY_LEFT_SHIFT: return kKeyLeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return kKeyRightShift;
    case GLFW_KEY_LEFT_CONTROL: return kKeyLeftCtrl;
    case GLFW_KEY_RIGHT_CONTROL: return kKeyRightCtrl;
    case GLFW_KEY_LEFT_ALT: return kKeyLeftAlt;
    case GLFW_KEY_RIGHT_ALT: return kKeyRightAlt;
    default: return -1;
  }
}

bool KeyEventFromGlfw(int key, int glfwAction, PlatformEvent* out) {
  const int code = KeyCodeFromGlfw(key);
  if (code < 0) return false;
  out->type = PlatformEvent::kKey;
  out->a = code;
  out->b = glfwAction == GLFW_RELEASE ? kActionRelease : kActionPress;
  return true;
}

bool CharEventFromGlfw(unsigned int codepoint, int glfwMods, PlatformEvent* out) {
  // Characters typed with Ctrl were control codes that the program never
  // took; Alt is kept, it selects the option characters.
  if (glfwMods & GLFW_MOD_CONTROL) return false;
  out->type = PlatformEvent::kChar;
  out->a = static_cast<int>(codepoint);
  out->b = kActionPress;
  return true;
}

bool ButtonEventFromGlfw(int button, int glfwAction, PlatformEvent* out) {
  if (button < kMouseLeft || button > kMouseMiddle) return false;
  out->type = PlatformEvent::kMouseButton;
  out->a = button;
  out->b = glfwAction == GLFW_RELEASE ? kActionRelease : kActionPress;
  return true;
}
