//! The shared shapes in an edition 2021 crate.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

#[path = "../../../support/shapes.rs"]
pub mod shapes;

// The runtime crate under the path that `crate_path` gives in `crate = ...`.
use kelvane as runtime;

#[path = "../../../support/crate_path.rs"]
pub mod crate_path;

#[test]
fn every_shape_projects() {
    shapes::exercise();
}

#[test]
fn crate_path_items_project() {
    crate_path::exercise();
}
