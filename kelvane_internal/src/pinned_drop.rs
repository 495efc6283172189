//! The `#[pinned_drop]` attribute: validation of an `impl PinnedDrop` block and its rewriting.

use proc_macro2::{Span, TokenStream};
use quote::{quote, quote_spanned, ToTokens};
use syn::ext::IdentExt;
use syn::parse::{ParseStream, Parser};
use syn::spanned::Spanned;
use syn::visit_mut::{self, VisitMut};
use syn::{
    parse_quote, parse_quote_spanned, Attribute, Error, FnArg, FnModifiers, GenericArgument,
    GenericParam, Generics, Ident, ImplItem, ImplItemFn, ItemFn, ItemImpl, Lifetime, Meta,
    ParenthesizedGenericArguments, Pat, PatIdent, PatType, Path, PathArguments, Receiver,
    ReceiverKind, Result, ReturnType, Safety, Signature, Stmt, Token, Type, TypeFnPtr, TypePath,
    TypeReference,
};

use crate::utils::{
    insert_lifetime, path_is, receiver_ident, CratePath, ReplaceReceiver, SliceExt,
};

const RECEIVER_MESSAGE: &str = "method `drop` must take an argument `self: Pin<&mut Self>`";

/// Expands `#[pinned_drop(args)]` on `input`: the rewritten impl, or the error and a placeholder impl.
pub(crate) fn attribute(args: &TokenStream, mut input: ItemImpl) -> TokenStream {
    input.self_ty = ungroup(input.self_ty);
    let args = parse_args.parse2(args.clone()).and_then(|krate| {
        // Only a type parameter takes the place of the path's first segment
        // here: the impl is the user's, and the output writes no arguments.
        let params = input.generics.type_params().map(|param| &param.ident);
        krate.ensure_not_shadowed(params).map(|()| krate)
    });
    let (krate, validated) = match args {
        Ok(krate) => {
            let validated = validate_impl(&input);
            (krate, validated)
        }
        Err(error) => (CratePath::default(), Err(error)),
    };
    match validated {
        Ok(()) => {
            expand_impl(&mut input, &krate);
            input.into_token_stream()
        }
        Err(error) => {
            let mut tokens = error.into_compile_error();
            tokens.extend(placeholder_impl(&input, &krate));
            tokens
        }
    }
}

/// The runtime crate's path from the arguments, which are nothing or `crate = path`.
fn parse_args(input: ParseStream<'_>) -> Result<CratePath> {
    let mut krate = CratePath::default();
    while !input.is_empty() {
        if !input.peek(Token![crate]) {
            let rest: TokenStream = input.parse()?;
            return Err(Error::new_spanned(
                &rest,
                format!("unexpected argument: `{rest}`"),
            ));
        }
        krate.parse_argument(input)?;
        if !input.is_empty() {
            input.parse::<Token![,]>()?;
        }
    }
    Ok(krate)
}

/// `ty` without the invisible groups around it, as a `macro_rules!` fragment `$ty:ty` arrives.
fn ungroup(ty: Box<Type>) -> Box<Type> {
    match *ty {
        Type::Group(group) => ungroup(group.elem),
        ty => Box::new(ty),
    }
}

/// An empty `PinnedDrop` impl for a path self type, so that the error above stays the only one.
fn placeholder_impl(input: &ItemImpl, krate: &CratePath) -> Option<TokenStream> {
    let Type::Path(self_ty) = &*input.self_ty else {
        return None;
    };
    let (impl_generics, _, where_clause) = input.generics.split_for_impl();
    Some(quote! {
        impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {
            unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}
        }
    })
}

/// Accepts exactly `impl PinnedDrop for Path { fn drop(self: Pin<&mut Self>) { ... } }`.
fn validate_impl(item: &ItemImpl) -> Result<()> {
    const TRAIT_MESSAGE: &str =
        "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";

    if let Some(attr) = item.attrs.find("pinned_drop") {
        return Err(Error::new_spanned(
            attr,
            "duplicate #[pinned_drop] attribute",
        ));
    }
    let Some((trait_path, _)) = &item.trait_ else {
        return Err(Error::new_spanned(&item.self_ty, TRAIT_MESSAGE));
    };
    if !path_is(trait_path, "PinnedDrop") {
        return Err(Error::new_spanned(trait_path, TRAIT_MESSAGE));
    }
    if let Some(unsafety) = item.unsafety {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the trait `PinnedDrop` is not unsafe",
        ));
    }
    if item.items.is_empty() {
        return Err(Error::new_spanned(
            item,
            "not all trait items implemented, missing: `drop`",
        ));
    }
    if !matches!(*item.self_ty, Type::Path(_)) {
        return Err(Error::new_spanned(
            &item.self_ty,
            "implementing the trait `PinnedDrop` on this type is unsupported",
        ));
    }

    for (index, impl_item) in item.items.iter().enumerate() {
        match impl_item {
            ImplItem::Const(item) => return Err(not_a_member(item, "const", &item.ident)),
            ImplItem::Type(item) => return Err(not_a_member(item, "type", &item.ident)),
            ImplItem::Fn(method) => {
                validate_sig(&method.sig)?;
                if index != 0 {
                    return Err(Error::new_spanned(
                        method,
                        "duplicate definitions with name `drop`",
                    ));
                }
            }
            _ => {
                return Err(Error::new_spanned(
                    impl_item,
                    "unsupported item in #[pinned_drop] impl",
                ));
            }
        }
    }
    Ok(())
}

/// The error for the associated `kind` item `ident`, which `PinnedDrop` does not have.
fn not_a_member(item: &impl ToTokens, kind: &str, ident: &Ident) -> Error {
    Error::new_spanned(
        item,
        format!("{kind} `{ident}` is not a member of trait `PinnedDrop`"),
    )
}

/// Accepts exactly the signature `fn drop(self: Pin<&mut Self>)`, optionally `-> ()`.
fn validate_sig(sig: &Signature) -> Result<()> {
    let ident = &sig.ident;
    if ident.unraw() != "drop" {
        return Err(Error::new_spanned(
            ident,
            format!("method `{ident}` is not a member of trait `PinnedDrop`"),
        ));
    }
    if let ReturnType::Type(_, ty) = &sig.output {
        if !matches!(&**ty, Type::Tuple(unit) if unit.elems.is_empty()) {
            return Err(Error::new_spanned(
                ty,
                "method `drop` must return the unit type",
            ));
        }
    }
    match sig.inputs.len() {
        0 => return Err(Error::new(sig.paren_token.span.join(), RECEIVER_MESSAGE)),
        1 => {}
        _ => return Err(Error::new_spanned(&sig.inputs, RECEIVER_MESSAGE)),
    }
    let receiver = &sig.inputs[0];
    if !is_pinned_receiver(receiver) {
        return Err(Error::new_spanned(receiver, RECEIVER_MESSAGE));
    }
    if let Safety::Unsafe(unsafety) = sig.safety {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the method `drop` is not unsafe",
        ));
    }
    Ok(())
}

/// Whether `arg` is a receiver typed `...Pin<&mut Self>`.
fn is_pinned_receiver(arg: &FnArg) -> bool {
    let FnArg::Receiver(receiver) = arg else {
        return false;
    };
    let ReceiverKind::Typed(_, ty) = &receiver.kind else {
        return false;
    };
    let Some(last) = get_ty_path(ty).and_then(|path| path.segments.last()) else {
        return false;
    };
    let PathArguments::AngleBracketed(arguments) = &last.arguments else {
        return false;
    };
    let mut arguments = arguments.args.iter();
    let (Some(GenericArgument::Type(Type::Reference(reference))), None) =
        (arguments.next(), arguments.next())
    else {
        return false;
    };
    reference.mutability.is_some()
        && last.ident.unraw() == "Pin"
        && get_ty_path(&reference.elem).is_some_and(|path| path_is(path, "Self"))
}

/// The path of a plain path type without a qualified-self part.
fn get_ty_path(ty: &Type) -> Option<&Path> {
    match ty {
        Type::Path(ty) if ty.qself.is_none() => Some(&ty.path),
        _ => None,
    }
}

/// Rewrites a validated block into an impl of the hidden `PinnedDrop` whose `drop` calls `__drop_inner`.
fn expand_impl(item: &mut ItemImpl, krate: &CratePath) {
    item.attrs.push(parse_quote!(#[doc(hidden)]));

    let trait_path = &mut item.trait_.as_mut().expect("unexpected inherent impl").0;
    let span = Span::call_site().located_at(trait_path.span());
    let runtime = krate.at(span);
    *trait_path = parse_quote_spanned!(span=> #runtime::__private::PinnedDrop);

    let Type::Path(self_ty) = &*item.self_ty else {
        unreachable!();
    };
    let Some(ImplItem::Fn(method)) = item.items.first_mut() else {
        unreachable!();
    };
    let Some(FnArg::Receiver(receiver)) = method.sig.inputs.first_mut() else {
        panic!("drop() should have a receiver");
    };
    let self_arg = self_arg(receiver);
    let self_token = receiver.self_token;
    receiver.mutability = None;

    let drop_inner = inner_fn(method, self_arg, &item.generics, self_ty);
    let deprecated = method
        .attrs
        .iter()
        .any(|attr| path_is(attr.path(), "deprecated") || path_is(attr.path(), "cfg_attr"));
    method.attrs.retain(is_inert);
    // The lints that the routine expects fire in the inner function, whose own copy of the
    // expectation they fulfil; on the outer one it stays an allowance.
    for attr in &mut method.attrs {
        if let Meta::List(list) = &mut attr.meta {
            if path_is(&list.path, "expect") {
                list.path = Ident::new("allow", list.path.span()).into();
            }
        }
    }
    method.sig.safety = Safety::Unsafe(Token![unsafe](
        Span::call_site().located_at(method.sig.fn_token.span),
    ));
    method.block.stmts = outer_body(drop_inner, &method.sig.ident, self_token, krate, deprecated);
}

/// The statements of the outer `unsafe fn drop` named `name`: the routine `drop_inner` in a
/// block of its own and its call, and around them a stand-in for the routine that fails to
/// compile. Errors of the call are reported at `name`.
///
/// An attribute can remove the routine: a `cfg` that `cfg_attr` hides, `#[test]` outside of
/// tests, an attribute macro. The call then finds the stand-in, and never an item of the user's
/// that is named `__drop_inner` too; function names are not hygienic.
///
/// `deprecated` tells whether the routine may be `#[deprecated]`, directly or through
/// `cfg_attr`: only then does the call allow the lint, which a `forbid` around the impl would
/// refuse to lift.
fn outer_body(
    drop_inner: ItemFn,
    name: &Ident,
    self_token: Token![self],
    krate: &CratePath,
    deprecated: bool,
) -> Vec<Stmt> {
    let span = name.span();
    // Called through a safe function pointer, to which a function that needs
    // `#[target_feature]`s does not coerce: the generated `Drop` impl must not
    // run such a routine without a check that the features are there. The
    // routine's own `#[deprecated]` is meant for its callers, and this is none.
    let routine = Ident::new("__routine", Span::mixed_site().located_at(span));
    let allow = deprecated.then(|| quote_spanned!(span=> #[allow(deprecated)]));
    let call = quote_spanned! {span=>
        #allow
        let #routine: fn(_) = __drop_inner;
        #routine(#self_token);
    };
    parse_quote! {
        fn __drop_inner(_: impl #krate::__private::DropRoutineExists) {}
        {
            #drop_inner
            #call
        }
    }
}

/// Whether `attr` may stay on the outer `unsafe fn drop` as well: documentation, lint levels and
/// `cfg`. Anything else, `#[target_feature]` above all, stays on the inner function only, which
/// then fails to coerce to the safe function pointer it is called through; `cfg_attr` may hide
/// any of them.
fn is_inert(attr: &Attribute) -> bool {
    ["doc", "allow", "warn", "deny", "forbid", "expect", "cfg"]
        .iter()
        .any(|name| path_is(attr.path(), name))
}

/// The parameter `__self: $ty` (or `mut __self: $ty`) that takes the place of the typed receiver.
fn self_arg(receiver: &Receiver) -> FnArg {
    let ReceiverKind::Typed(_, ty) = &receiver.kind else {
        unreachable!("drop() should have a typed receiver");
    };
    FnArg::Typed(PatType {
        attrs: receiver.attrs.clone(),
        pat: Box::new(Pat::Ident(PatIdent {
            attrs: Vec::new(),
            by_ref: None,
            mutability: receiver.mutability,
            ident: receiver_ident(receiver.self_token.span),
            subpat: None,
        })),
        colon_token: <Token![:]>::default(),
        ty: ty.clone(),
    })
}

/// The user's `drop` as a free function `__drop_inner` taking `self_arg`, with `Self` replaced.
fn inner_fn(
    method: &ImplItemFn,
    self_arg: FnArg,
    generics: &Generics,
    self_ty: &TypePath,
) -> ItemFn {
    let mut generics = generics.clone();
    let mut self_ty = self_ty.clone();
    let (body_self_ty, alias) = if self_ty.qself.is_some() {
        let (alias, declaration) = self_alias(&mut generics, &mut self_ty);
        (alias, Some(declaration))
    } else {
        (self_ty.clone(), None)
    };

    let mut sig = method.sig.clone();
    sig.ident = Ident::new("__drop_inner", Span::call_site());
    sig.generics = generics;
    sig.inputs[0] = self_arg;
    ReplaceReceiver(&self_ty).visit_signature_mut(&mut sig);

    let mut block = method.block.clone();
    ReplaceReceiver(&body_self_ty).visit_block_mut(&mut block);
    let prelude = parse_quote!(
        fn __drop_inner() {}
    );
    block.stmts.splice(0..0, [prelude].into_iter().chain(alias));

    let mut attrs = vec![parse_quote! {
        #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)]
    }];
    attrs.extend(method.attrs.iter().cloned());
    ItemFn {
        attrs,
        vis: method.vis.clone(),
        modifiers: FnModifiers::default(),
        sig,
        block: Box::new(block),
    }
}

/// The alias `__Self` through which the routine's body names a qualified self type
/// (`<Foo as Id>::Out`), and the statement that declares it there.
///
/// Such a type may stand wherever a type does, but on stable Rust no struct pattern or
/// expression (`Self { x }`) may name a type so, and an alias may. The alias takes the
/// routine's generic parameters without bounds: a valid impl has lifetimes only, since a type
/// or const parameter would be unconstrained. A lifetime that `self_ty` elides, which an alias
/// may not, becomes one more parameter of `generics`, named in `self_ty` too.
fn self_alias(generics: &mut Generics, self_ty: &mut TypePath) -> (TypePath, Stmt) {
    let mut elided = NameElided(Vec::new());
    elided.visit_type_path_mut(self_ty);
    for lifetime in elided.0.into_iter().rev() {
        insert_lifetime(generics, lifetime);
    }
    let (_, ty_generics, _) = generics.split_for_impl();
    let params = generics.params.iter().cloned().map(without_bounds);
    let alias = parse_quote!(__Self #ty_generics);
    let declaration = parse_quote!(type __Self<#(#params),*> = #self_ty;);
    (alias, declaration)
}

/// A visitor that names each lifetime a type elides (`'_`, `&T`) with a fresh lifetime, and
/// collects those; function types, whose elided lifetimes are their own, stay as they are.
struct NameElided(Vec<Lifetime>);

impl NameElided {
    /// A new lifetime at `span`, recorded.
    fn fresh(&mut self, span: Span) -> Lifetime {
        let lifetime = Lifetime::new(&format!("'__elided{}", self.0.len()), span);
        self.0.push(lifetime.clone());
        lifetime
    }
}

impl VisitMut for NameElided {
    fn visit_lifetime_mut(&mut self, lifetime: &mut Lifetime) {
        if lifetime.ident == "_" {
            *lifetime = self.fresh(lifetime.span());
        }
    }

    fn visit_type_reference_mut(&mut self, reference: &mut TypeReference) {
        if reference.lifetime.is_none() {
            reference.lifetime = Some(self.fresh(reference.and_token.span));
        }
        visit_mut::visit_type_reference_mut(self, reference);
    }

    fn visit_type_fn_ptr_mut(&mut self, _: &mut TypeFnPtr) {}

    fn visit_parenthesized_generic_arguments_mut(&mut self, _: &mut ParenthesizedGenericArguments) {
        // `Fn(&u8)` elides in a scope of its own, as `fn(&u8)` does.
    }
}

/// `param` without bounds, which a type alias would not enforce.
fn without_bounds(mut param: GenericParam) -> GenericParam {
    match &mut param {
        GenericParam::Lifetime(param) => {
            param.colon_token = None;
            param.bounds.clear();
        }
        GenericParam::Type(param) => {
            param.colon_token = None;
            param.bounds.clear();
        }
        GenericParam::Const(_) => {}
    }
    param
}

#[cfg(test)]
mod tests {
    use proc_macro2::{Span, TokenStream};
    use quote::ToTokens;
    use syn::{Error, ItemImpl, Signature};

    use super::{attribute, validate_sig};

    fn parse<T: syn::parse::Parse>(source: &str) -> T {
        syn::parse_str(source).unwrap_or_else(|err| panic!("`{source}` does not parse: {err}"))
    }

    /// `source` read as an impl block and printed back, so that spacing never decides a comparison.
    fn printed(source: &str) -> String {
        parse::<ItemImpl>(source).into_token_stream().to_string()
    }

    #[test]
    fn accepted_signatures() {
        for source in [
            "fn drop(self: Pin<&mut Self>)",
            "fn drop(self: Pin<&mut Self>) -> ()",
            "fn drop(mut self: Pin<&mut Self>)",
            "fn drop(self: core::pin::Pin<&mut Self>)",
            "fn drop(self: Pin<&'a mut Self>)",
            "const async extern \"C\" fn drop<T>(self: Pin<&mut Self>) where T: Copy",
        ] {
            let result = validate_sig(&parse::<Signature>(source));
            assert!(result.is_ok(), "`{source}` is rejected: {result:?}");
        }
    }

    /// The body of the rewritten `drop` around the inner function `inner`, which takes
    /// `#[allow(...)] {inner}` after the lints it allows, with the runtime crate at `krate`; a
    /// routine without `#[deprecated]` or `cfg_attr`.
    fn outer_body(krate: &str, inner: &str) -> String {
        format!(
            "fn __drop_inner(_: impl {krate}::__private::DropRoutineExists) {{}} {{ \
             #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)] \
             {inner} let __routine: fn(_) = __drop_inner; __routine(self); }}"
        )
    }

    #[test]
    fn expansion() {
        let cases = [
            (
                "impl<T> PinnedDrop for Foo<T> { fn drop(mut self: Pin<&mut Self>) { self.x = 0; } }",
                format!(
                    "#[doc(hidden)] impl<T> ::kelvane::__private::PinnedDrop for Foo<T> {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "fn __drop_inner<T>(mut __self: Pin<&mut Foo<T>>) { fn __drop_inner() {} __self.x = 0; }",
                    ),
                ),
            ),
            (
                "#[cfg(all())] impl<T: Clone> PinnedDrop for Foo<T> where T: Copy { \
                 /// Doc.\n #[inline] fn drop<U>(self: core::pin::Pin<&mut Self>) -> () { Self::new(&self); } }",
                format!(
                    "#[cfg(all())] #[doc(hidden)] impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy {{ \
                     /// Doc.\n unsafe fn drop<U>(self: core::pin::Pin<&mut Self>) -> () {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "/// Doc.\n #[inline] \
                         fn __drop_inner<T: Clone>(__self: core::pin::Pin<&mut Foo<T>>) -> () where T: Copy { \
                         fn __drop_inner() {} <Foo<T>>::new(&__self); }",
                    ),
                ),
            ),
            // Names are read plain or raw: `r#cfg` stays on the outer function as `cfg` does,
            // `r#inline` goes to the inner one only.
            (
                "impl r#PinnedDrop for Foo { \
                 #[r#cfg(all())] #[r#inline] fn r#drop(self: r#Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[r#cfg(all())] unsafe fn r#drop(self: r#Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[r#cfg(all())] #[r#inline] \
                         fn __drop_inner(__self: r#Pin<&mut Foo>) { fn __drop_inner() {} }",
                    ),
                ),
            ),
            // A qualified self type reaches the body through an alias, which struct patterns
            // and expressions can name; the lifetimes it elides outside of function types
            // become parameters of the alias and the routine.
            (
                "impl<'a: 'b, 'b> PinnedDrop for <&Foo as Id<'a, '_, fn(&u8)>>::Out { \
                 fn drop(self: Pin<&mut Self>) { let Self { x } = &*self; Self::f(x); } }",
                format!(
                    "#[doc(hidden)] impl<'a: 'b, 'b> ::kelvane::__private::PinnedDrop \
                     for <&Foo as Id<'a, '_, fn(&u8)>>::Out {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "fn __drop_inner<'__elided0, '__elided1, 'a: 'b, 'b>(\
                         __self: Pin<&mut <&'__elided0 Foo as Id<'a, '__elided1, fn(&u8)>>::Out>) { \
                         fn __drop_inner() {} \
                         type __Self<'__elided0, '__elided1, 'a, 'b> = \
                         <&'__elided0 Foo as Id<'a, '__elided1, fn(&u8)>>::Out; \
                         let __Self::<'__elided0, '__elided1, 'a, 'b> { x } = &*__self; \
                         <__Self<'__elided0, '__elided1, 'a, 'b>>::f(x); }",
                    ),
                ),
            ),
            // An expectation is met in the inner function; the outer one allows the lint.
            (
                "impl PinnedDrop for Foo { #[r#expect(unused)] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[allow(unused)] unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[r#expect(unused)] \
                         fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }",
                    ),
                ),
            ),
            // Only a routine that may be deprecated has its call allow the lint.
            (
                "impl PinnedDrop for Foo { #[cfg_attr(all(), deprecated)] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[cfg_attr(all(), deprecated)] \
                         fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }",
                    )
                    .replace("let __routine", "#[allow(deprecated)] let __routine"),
                ),
            ),
        ];
        for (input, expected) in cases {
            let output = attribute(&TokenStream::new(), parse(input));
            assert_eq!(
                output.to_string(),
                printed(&expected),
                "expanding `{input}`"
            );
        }
    }

    #[test]
    fn placeholder_follows_an_error_for_path_self_types_only() {
        let placeholder =
            "impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy { \
                           unsafe fn drop(self: ::kelvane::__private::Pin<&mut Self>) {} }";
        let cases = [
            (
                "impl<T: Clone> PinnedDrop for Foo<T> where T: Copy {}",
                true,
            ),
            (
                "impl<T: Clone> Drop for Foo<T> where T: Copy { fn drop(&mut self) {} }",
                true,
            ),
            (
                "impl PinnedDrop for &Foo { fn drop(self: Pin<&mut Self>) {} }",
                false,
            ),
        ];
        for (input, has_placeholder) in cases {
            let output = attribute(&TokenStream::new(), parse(input)).to_string();
            assert!(
                output.starts_with(":: core :: compile_error !"),
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.ends_with(&printed(placeholder)),
                has_placeholder,
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.matches("compile_error").count(),
                1,
                "`{input}` gives `{output}`"
            );
        }
    }

    #[test]
    fn crate_argument() {
        let valid = "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }";
        let empty = "impl PinnedDrop for Foo {}";
        let expanded = format!(
            "#[doc(hidden)] impl kv::__private::PinnedDrop for Foo {{ \
             unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
            outer_body(
                "kv",
                "fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }"
            ),
        );
        // The placeholder after an error names the given path, or `::kelvane` when the
        // arguments themselves are wrong.
        let placeholder = |krate: &str| {
            format!(
                "impl {krate}::__private::PinnedDrop for Foo {{ \
                 unsafe fn drop(self: {krate}::__private::Pin<&mut Self>) {{}} }}"
            )
        };
        let failed = |message: &str, krate: &str| {
            let mut tokens = Error::new(Span::call_site(), message).into_compile_error();
            tokens.extend(parse::<ItemImpl>(&placeholder(krate)).into_token_stream());
            tokens.to_string()
        };
        let cases = [
            ("crate = kv", valid, printed(&expanded)),
            ("crate = \"kv\",", valid, printed(&expanded)),
            (
                "crate = kv",
                empty,
                failed("not all trait items implemented, missing: `drop`", "kv"),
            ),
            (
                "crate = kv, foo",
                valid,
                failed("unexpected argument: `foo`", "::kelvane"),
            ),
            (
                "foo, crate = kv",
                valid,
                failed("unexpected argument: `foo , crate = kv`", "::kelvane"),
            ),
            (
                "crate = kv, crate = kv",
                valid,
                failed("duplicate `crate` argument", "::kelvane"),
            ),
        ];
        for (args, input, expected) in cases {
            let args: TokenStream = args.parse().expect("test arguments lex");
            let output = attribute(&args, parse(input));
            assert_eq!(output.to_string(), expected, "`{args}` on `{input}`");
        }
    }

    #[test]
    fn crate_path_that_a_type_parameter_would_capture() {
        let message = "`crate` path may not start with `kv`, the name of a generic parameter";
        // A const parameter lives among values; the output names the path only among types.
        for (impl_generics, rejected) in [("<kv>", true), ("<'kv, const kv: usize>", false)] {
            let input = format!(
                "impl{impl_generics} PinnedDrop for Foo<kv> {{ fn drop(self: Pin<&mut Self>) {{}} }}"
            );
            let args: TokenStream = "crate = kv".parse().expect("test arguments lex");
            let output = attribute(&args, parse(&input)).to_string();
            assert_eq!(
                output.contains(message),
                rejected,
                "for `{input}`: {output}"
            );
        }
    }
}
