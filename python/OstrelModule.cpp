// The extension module ostrel._ostrel: the engine's column hashing for Python. The package
// ostrel (ostrel/__init__.py) gives it its Python face: Series, arrays, defaults.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>

#include "OstrelVersion.h"
#include "ValueHasher.h"
#include "engine/ProfileFiles.h"
#include "digest/DigestRegistry.h"
#include "engine/HashLineComposer.h"
#include "rtl/Unicode.h"

namespace py = pybind11;
using namespace ostrel;

namespace {

// Values taken from Python at a time: their views, the batch's output and the references that
// keep them alive are all this bounded, however long the column.
constexpr size_t kValuesPerBatch = 65536;

String Text(const std::string& s) { return Utf8Decode(s); }

// Whether a value is one pandas and NumPy use for "missing": None, a float NaN, pd.NA, pd.NaT.
bool IsMissing(PyObject* o) {
  if (o == Py_None) return true;
  if (PyFloat_Check(o)) return std::isnan(PyFloat_AS_DOUBLE(o));
  const char* type = Py_TYPE(o)->tp_name;
  return std::strcmp(type, "NAType") == 0 || std::strcmp(type, "NaTType") == 0;
}

class TPyHasher {
 public:
  TPyHasher(const std::vector<std::string>& Args, const std::string& Column, const std::string& Kind,
            std::optional<py::bytes> Key) {
    std::vector<String> args;
    for (const std::string& a : Args) args.push_back(Text(a));
    std::shared_ptr<const TSecretBytes> key;
    if (Key) {
      char* data;
      Py_ssize_t size;
      PyBytes_AsStringAndSize(Key->ptr(), &data, &size);
      if (size == 0) throw EValueOptionError(u"the HMAC key is empty");
      key = std::make_shared<const TSecretBytes>(data, static_cast<size_t>(size));
    }
    FHasher = std::make_unique<TValueHasher>(args, Text(Column), Text(Kind), std::move(key));
  }

  // A list as long as Values: a digest for each str or bytes value, missing and empty values
  // as they are.
  py::list Hash(py::handle Values, int32_t Threads) const {
    py::object seq = py::reinterpret_steal<py::object>(PySequence_Fast(Values.ptr(), "values must be a sequence"));
    if (!seq) throw py::error_already_set();
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.ptr());
    py::list result(n);
    std::vector<const char*> data;
    std::vector<size_t> sizes;
    THashedValues out;
    for (Py_ssize_t start = 0; start < n; start += static_cast<Py_ssize_t>(kValuesPerBatch)) {
      const Py_ssize_t end = std::min(n, start + static_cast<Py_ssize_t>(kValuesPerBatch));
      // The batch's own references: another thread may change the list while the GIL is free.
      py::object batch = py::reinterpret_steal<py::object>(PySequence_GetSlice(seq.ptr(), start, end));
      if (!batch) throw py::error_already_set();
      PyObject** items = PySequence_Fast_ITEMS(batch.ptr());
      const size_t count = static_cast<size_t>(end - start);
      data.assign(count, nullptr);
      sizes.assign(count, 0);
      // Every value has its place, so that a refused one is named by it; missing ones are empty.
      for (size_t i = 0; i < count; ++i) {
        PyObject* item = items[i];
        Py_ssize_t size = 0;
        if (PyUnicode_Check(item)) {
          data[i] = PyUnicode_AsUTF8AndSize(item, &size);
          if (!data[i]) throw py::error_already_set();
        } else if (PyBytes_Check(item)) {
          data[i] = PyBytes_AS_STRING(item);
          size = PyBytes_GET_SIZE(item);
        } else if (!IsMissing(item)) {
          throw py::type_error("value " + std::to_string(start + static_cast<Py_ssize_t>(i) + 1) + " is a " +
                               Py_TYPE(item)->tp_name + ", neither str nor bytes");
        }
        sizes[i] = static_cast<size_t>(size);
      }
      {
        py::gil_scoped_release free;
        FHasher->Hash(data.data(), sizes.data(), count, static_cast<size_t>(start) + 1, Threads, out);
      }
      const bool ascii = FHasher->AsciiOutput();
      size_t i = 0;
      for (const THashedPart& part : out) {
        size_t from = 0;
        for (const size_t to : part.Ends) {
          PyObject* s;
          if (sizes[i] == 0) {
            s = items[i];
            Py_INCREF(s);
          } else if (ascii) {
            // Digest text is ASCII: the compact string is filled in place, with no UTF-8 decoding.
            s = PyUnicode_New(static_cast<Py_ssize_t>(to - from), 127);
            if (s) std::memcpy(PyUnicode_DATA(s), part.Text.data() + from, to - from);
          } else {
            s = PyUnicode_FromStringAndSize(part.Text.data() + from, static_cast<Py_ssize_t>(to - from));
          }
          if (!s) throw py::error_already_set();
          PyList_SET_ITEM(result.ptr(), start + static_cast<Py_ssize_t>(i), s);  // a new list's slots are empty
          from = to;
          ++i;
        }
      }
    }
    return result;
  }

 private:
  std::unique_ptr<TValueHasher> FHasher;
};

}  // namespace

PYBIND11_MODULE(_ostrel, m) {
  m.doc() = "The Ostrel engine's column hashing";
  m.attr("__version__") = OSTREL_VERSION;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const EValueOptionError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const EValueFileError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });
  py::class_<TPyHasher>(m, "Hasher")
      .def(py::init<const std::vector<std::string>&, const std::string&, const std::string&, std::optional<py::bytes>>(),
           py::arg("args"), py::arg("column"), py::arg("kind"), py::arg("key"))
      .def("hash", &TPyHasher::Hash, py::arg("values"), py::arg("threads") = 1);
  m.def("algorithms", [] {
    std::vector<std::string> names;
    const auto digests = RegisteredDigests();
    for (size_t i = 0; i < digests.size(); ++i)
      if (DigestTakesBytes(static_cast<uint8_t>(i))) names.push_back(Utf8Encode(digests[i].Name));
    return names;
  });
  m.def("profile_folders", [] {
    std::vector<std::string> folders;
    for (const String& f : ProfileFolders()) folders.push_back(Utf8Encode(f));
    return folders;
  });
}
