//! The shared shapes in an edition 2021 crate.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

#[path = "../../../support/shapes.rs"]
pub mod shapes;

#[test]
fn every_shape_projects() {
    shapes::exercise();
}
