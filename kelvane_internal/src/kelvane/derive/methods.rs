//! The projection methods: what their template call needs, and which stand-ins it asks for.

use super::super::args::DropMode;
use super::context::Context;
use super::fields::bracketed;
use crate::syntax::{is_name, Ident, Span, TokenStream, TokenTree};
use crate::utils::type_and_const_params;

/// A method that a call may name but the item does not have: a projection method that the
/// item's arguments do not ask for, or with `PinnedDrop` the routine's `drop`, which only the
/// generated `Drop` impl runs.
#[derive(Clone, Copy)]
pub(super) enum Method {
    Project,
    ProjectRef,
    ProjectReplace,
    Drop,
}

/// The stand-ins the template writes, `stand_ins $param [$method $lifetime ..]`: for the methods
/// in `left_out` and, with `PinnedDrop`, the routine's `drop`, each with the lifetime of its
/// receiver and `project_replace` with the type parameter of its argument; `$param` is the type
/// parameter that their result takes.
pub(super) fn stand_ins(cx: &Context<'_>, left_out: &[Method]) -> TokenStream {
    let mut names = TokenStream::new();
    for &method in left_out {
        push_stand_in(cx, method, &mut names);
    }
    if matches!(cx.drop_mode, DropMode::Routine(_)) {
        push_stand_in(cx, Method::Drop, &mut names);
    }
    let param = fresh_type_param(cx, "__Projection");
    let names = bracketed(names);
    quote!(stand_ins #param #names)
}

/// Appends `$method $lifetime` for the stand-in of `method`, and the type parameter of the
/// argument of `project_replace`.
fn push_stand_in(cx: &Context<'_>, method: Method, names: &mut TokenStream) {
    let lifetime = &cx.projection.lifetime;
    let name = match method {
        Method::Project => "project",
        Method::ProjectRef => "project_ref",
        Method::ProjectReplace => "project_replace",
        Method::Drop => "drop",
    };
    let name = Ident::new(name, Span::call_site());
    quote_extend!(*names => #name #lifetime);
    if let Method::ProjectReplace = method {
        names.push(TokenTree::Ident(fresh_type_param(cx, "__Replacement")));
    }
}

/// A type parameter named `base`, lengthened with underscores until no parameter of the item
/// has its name.
fn fresh_type_param(cx: &Context<'_>, base: &str) -> Ident {
    let params = type_and_const_params(cx.item.generics);
    let mut name = String::from(base);
    while params.iter().any(|param| is_name(param, &name)) {
        name.push('_');
    }
    Ident::new(&name, Span::call_site())
}

/// The name of `project_replace`, at `span`, the argument's, where the compiler reports the
/// bounds of the method.
///
/// It resolves as the call site does: the argument may come from a macro's caller, whose names
/// the method's callers see.
pub(super) fn replace_name(span: Span) -> Ident {
    Ident::new("project_replace", Span::call_site().located_at(span))
}
