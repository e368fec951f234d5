#include "tarvine/models/persist/io_error.hpp"

namespace tarvine::models::persist {

ModelError to_model_error(const IoError& e) { return ModelError::invalid_project_file(e.message); }

}  // namespace tarvine::models::persist
