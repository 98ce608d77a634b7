/* demoap: the demo product's program, a 32-bit Windows console program.
 *
 * It prints its product name and file version, both read from its own version resource, and the
 * installation folder that setup recorded under HKEY_LOCAL_MACHINE\Software\Demo Networks\Demo AP
 * (value InstallDir). Arguments (the desktop link passes /tray) are accepted and ignored.
 *
 * Exit status: 0 both printed, 1 the registry value is missing or not a string, 2 the program's
 * own version resource cannot be read. */
#include <windows.h>

#define PRODUCT_KEY L"Software\\Demo Networks\\Demo AP"
#define FOLDER_VALUE L"InstallDir"

/* Writes text to a standard handle as UTF-8; control characters (the registry value comes from
 * outside) are shown as '?'. */
static void put(DWORD which, const wchar_t* text) {
  static wchar_t clean[2048];
  int n = 0;
  for (; text[n] && n < (int)(sizeof clean / sizeof clean[0]) - 1; ++n) {
    wchar_t c = text[n];
    clean[n] = (c < 0x20 || c == 0x7f) ? L'?' : c;
  }
  clean[n] = 0;
  char bytes[sizeof clean * 2];
  int len = WideCharToMultiByte(CP_UTF8, 0, clean, n, bytes, (int)sizeof bytes, NULL, NULL);
  DWORD written = 0;
  if (len > 0) WriteFile(GetStdHandle(which), bytes, (DWORD)len, &written, NULL);
  WriteFile(GetStdHandle(which), "\r\n", 2, &written, NULL);
}

/* The installation folder from the registry, as the 32-bit program sees the registry; 0 when the
 * value is missing, too long or not a string. */
static int read_install_folder(wchar_t* out, DWORD capacity) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PRODUCT_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD size = (capacity - 1) * sizeof(wchar_t);
  LONG rc = RegQueryValueExW(key, FOLDER_VALUE, NULL, &type, (BYTE*)out, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return 0;
  out[size / sizeof(wchar_t)] = 0; /* the stored data need not end in a null */
  return out[0] != 0;
}

/* "<ProductName>, version a.b.c.d" from the program's own version resource; 0 when unreadable. */
static int describe_self(wchar_t* out, size_t capacity) {
  static wchar_t self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return 0;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(self, &ignored);
  if (size == 0 || size > 65536) return 0;
  static BYTE info[65536];
  if (!GetFileVersionInfoW(self, 0, size, info)) return 0;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixedSize = 0;
  if (!VerQueryValueW(info, L"\\", (void**)&fixed, &fixedSize) || fixedSize < sizeof *fixed ||
      fixed->dwSignature != 0xFEEF04BD) {
    return 0;
  }
  struct {
    WORD language, codePage;
  }* translation = NULL;
  UINT translationSize = 0;
  wchar_t* product = NULL;
  UINT productSize = 0;
  if (VerQueryValueW(info, L"\\VarFileInfo\\Translation", (void**)&translation, &translationSize) &&
      translationSize >= sizeof *translation) {
    wchar_t query[64];
    wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\ProductName", translation->language,
              translation->codePage);
    VerQueryValueW(info, query, (void**)&product, &productSize);
  }
  if (!product || productSize == 0) return 0;
  wchar_t line[1024];
  wsprintfW(line, L"%.200s, version %u.%u.%u.%u", product, HIWORD(fixed->dwFileVersionMS),
            LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  lstrcpynW(out, line, (int)capacity);
  return 1;
}

int main(void) {
  wchar_t text[1024];
  if (!describe_self(text, sizeof text / sizeof text[0])) {
    put(STD_ERROR_HANDLE, L"demoap: the program's version resource cannot be read");
    return 2;
  }
  put(STD_OUTPUT_HANDLE, text);
  wchar_t folder[1024];
  if (!read_install_folder(folder, sizeof folder / sizeof folder[0])) {
    put(STD_ERROR_HANDLE,
        L"demoap: no installation folder (value " FOLDER_VALUE L") under HKEY_LOCAL_MACHINE\\" PRODUCT_KEY);
    return 1;
  }
  wchar_t line[1100];
  wsprintfW(line, L"installed in %s", folder);
  put(STD_OUTPUT_HANDLE, line);
  return 0;
}
