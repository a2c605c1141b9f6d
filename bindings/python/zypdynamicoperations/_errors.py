"""The exceptions the package raises."""


class ZYPError(Exception):
    """Base of the package's errors."""


class LibraryError(ZYPError):
    """The module cannot be found or loaded, or an object cannot be created."""


class OperationError(ZYPError):
    """A call of the library failed. method names it ("IZoom.GetBufferSize");
    error_text is what the interface's GetErrorText gave afterwards, "" when
    the library has no text for the failure."""

    def __init__(self, method, error_text, reason):
        self.method = method
        self.error_text = error_text
        super().__init__("%s failed: %s" % (method, error_text or reason))
