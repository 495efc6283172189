//! The projection generator behind the hidden derive: validates the item and emits every generated item.

mod context;
mod copy;
mod drop;
mod enums;
mod fields;
mod markers;
mod methods;
mod output;
mod packed;
mod refused;
mod structs;
mod unpin;

use self::context::{Context, TypeKind};
use self::enums::parse_enum;
use self::markers::beside_error;
use self::output::GenerateTokens;
use self::refused::{ensure_no_unsafe_fields, ensure_not_pin_v2};
use self::structs::parse_struct;
use super::args::{parse_args, ArgsSource};
use crate::syntax::{Data, Error, Item, Result, TokenStream, TokenTree};

/// The projection items for the derive input `input`, or its errors and what stands beside them.
pub(super) fn parse_derive(input: TokenStream) -> TokenStream {
    let tokens: Vec<TokenTree> = input.into_iter().collect();
    let Some(item) = Item::read(&tokens) else {
        return Error::new_spanned(
            &tokens[..],
            "#[kelvane] attribute may only be used on structs or enums",
        )
        .into_compile_error();
    };
    generate(&item, ArgsSource::Attribute)
}

/// The projection items of `item` for the arguments in `source`, or its errors and what stands
/// beside them.
pub(super) fn generate(item: &Item, source: ArgsSource<'_>) -> TokenStream {
    projections(item, source).unwrap_or_else(|error| beside_error(item, source, error))
}

/// The projection items of `item`, after the errors of arguments that exclude each other.
fn projections(item: &Item, source: ArgsSource<'_>) -> Result<TokenStream> {
    ensure_no_unsafe_fields(item)?;
    ensure_not_pin_v2(&item.attrs)?;
    let args = parse_args(&item.attrs, source)?;
    let mut generate = GenerateTokens::default();
    let type_kind = match item.data {
        Data::Struct(_) => TypeKind::Struct,
        Data::Enum(..) => TypeKind::Enum,
    };
    let mut cx = Context::new(
        args,
        &item.attrs,
        &item.vis,
        &item.ident,
        &item.generics,
        &item.fields(),
        type_kind,
    )?;
    match &item.data {
        Data::Struct(fields) => parse_struct(&mut cx, fields, &mut generate)?,
        Data::Enum(brace, variants) => parse_enum(&mut cx, brace, variants, &mut generate)?,
    }
    let mut tokens: TokenStream = cx
        .conflicts
        .drain(..)
        .map(Error::into_compile_error)
        .collect();
    tokens.extend(generate.into_tokens(&cx));
    Ok(tokens)
}
