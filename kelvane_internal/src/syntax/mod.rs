//! The reader and writer of tokens: what the macros read from their input and how they write their output.
//!
//! The files follow a macro's reading order: the token types, the error with its two spans,
//! the cursor over token trees, the typed views of attributes, generics, items and impls, and
//! the writer of output tokens. Types, bounds and expressions stay runs of tokens: the
//! compiler has already parsed the input, so only the structure the macros use is read.

mod attr;
mod cursor;
mod error;
mod generics;
mod impl_block;
mod item;
#[macro_use]
pub(crate) mod quote;
mod stream;
mod tokens;

pub(crate) use self::attr::{read_mod_path, Attribute, AttributeSlice, Meta, MetaKind};
pub(crate) use self::cursor::{
    flatten_none, is_arrow_head, split_commas, starts_macro_call, starts_path_sep, Cursor,
};
pub(crate) use self::error::{compile_errors, Error, Result};
pub(crate) use self::generics::{Generics, ParamKind, WhereClause};
pub(crate) use self::impl_block::{
    is_path_type, path_segments, FnArg, ImplBlock, ImplItem, ImplItemFn, Signature,
};
pub(crate) use self::item::{body_position, Body, Data, Field, Fields, Item, Variant, Visibility};
pub(crate) use self::quote::{punct, ToTokens};
pub(crate) use self::tokens::{
    from_compiler, ident_eq, into_compiler, is_keyword, is_keyword_among, is_name, is_name_among,
    is_punct, same_name, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream,
    TokenTree,
};
#[cfg(test)]
pub(crate) use self::tokens::{lex, spaced};
