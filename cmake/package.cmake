# `make package` (or cpack in the build folder): a Debian package of what
# `cmake --install` puts under /usr. dpkg-shlibdeps computes the library
# dependencies from the installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zelvane <zelvane@zelvane.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zelvane.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its display plugins at run time, so no library links them: without
# these the window cannot open. OpenCC opens its configurations by name at run
# time too. Qt's own dialogs and menus speak Chinese with the translations
# loaded at start. The window's font needs a Chinese face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libopencc-data, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch file renamer with a window and a command line")
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelvane lists the files or folders below a directory, runs an ordered chain
of rename rules over their names (add a text, a running number or a date and
time, music tags and photo facts; remove, replace or move text; convert between Simplified and
Traditional Chinese, Chinese to pinyin, full-width and half-width forms),
or take names from a list; previews the new names beside the old ones and renames on request. An
existing entry is never replaced and nothing leaves its own folder.

zelvane-cli runs the rule chain saved by the window from scripts.

Zelvane批量文件改名：用一串规则一次为许多文件或目录改名，先预览再执行；
zelvane-cli 在脚本中运行窗口保存的规则链。")
include(CPack)
